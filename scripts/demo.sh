#!/usr/bin/env bash
# Installs what is missing, builds, starts a local PowerDNS server with demo zones and opens the client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build-demo -DVARNEL_BUILD_TESTS=OFF -DVARNEL_BUILD_BENCH=OFF

# A private folder (mode 0700): the server's configuration in it holds the API key, and so does the key file the
# client reads. The key goes into the file through a shell built-in (printf), never on a command line (ps).
umask 077
demo_dir=$(mktemp -d "${TMPDIR:-/tmp}/varnel-demo.XXXXXX")
connection=$(bash scripts/pdns-demo.sh start "$demo_dir/pdns")
eval "$connection"
key_file="$demo_dir/api-key"
printf '%s\n' "$API_KEY" > "$key_file"
client=build-demo/sources/app/varnel-client
client_command=("$client" --server "$SERVER" --port "$PORT" --key-file "$key_file" --connect)
cat <<TEXT

A local PowerDNS server is running with demo zones (groups 0 and 5, primary and secondary).
The client opens connected to it: server $SERVER, port $PORT, API key read from $key_file.
(DNS answers on $SERVER port $DNS_PORT; stop the server with: bash scripts/pdns-demo.sh stop "$DIR")

TEXT

if [[ ! -x "$client" ]]; then
  echo "The client has not been built yet; the server keeps running."
  exit 0
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: start this from a desktop session to see the window:"
  echo "  ${client_command[*]}"
  exit 0
fi
exec "${client_command[@]}"
