#!/usr/bin/env bash
# Installs what is missing, builds, starts a local PowerDNS server with demo zones and opens the client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build-demo -DVARNEL_BUILD_TESTS=OFF -DVARNEL_BUILD_BENCH=OFF

# A private folder (mode 0700): the server's configuration in it holds the API key.
demo_dir=$(mktemp -d "${TMPDIR:-/tmp}/varnel-demo.XXXXXX")
connection=$(bash scripts/pdns-demo.sh start "$demo_dir/pdns")
eval "$connection"
cat <<TEXT

A local PowerDNS server is running with demo zones (groups 0 and 5, primary and secondary).
Type into the connection bar of the client:
  Server:   $SERVER
  Port:     $PORT
  Password: $API_KEY
(DNS answers on $SERVER port $DNS_PORT; stop the server with: bash scripts/pdns-demo.sh stop "$DIR")

TEXT

client=build-demo/sources/app/varnel-client
if [[ ! -x "$client" ]]; then
  echo "The client has not been built yet; the server keeps running."
  exit 0
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: start $client from a desktop session to see the window."
  exit 0
fi
exec "$client"
