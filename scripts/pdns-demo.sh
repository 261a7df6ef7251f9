#!/usr/bin/env bash
# Starts a private PowerDNS server on 127.0.0.1 with a few demo zones, or stops it.
#   pdns-demo.sh start [DIR]   prints DIR, SERVER, PORT, API_KEY and DNS_PORT lines; without DIR a new private
#                              folder is made
#   pdns-demo.sh stop DIR
# The folder holds the API key: it is made private (mode 0700), and the key never goes on a command line, where
# every local user could read it (ps).
set -euo pipefail
umask 077
here=$(cd "$(dirname "$0")" && pwd)
action=${1:-start}
dir=${2:-}
if [[ -z "$dir" ]]; then
  if [[ "$action" == "stop" ]]; then
    echo "usage: pdns-demo.sh stop DIR" >&2
    exit 2
  fi
  dir=$(mktemp -d "${TMPDIR:-/tmp}/varnel-demo.XXXXXX")
fi

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

stop_server() {
  if [[ -f "$dir/pdns.pid" ]]; then
    kill "$(cat "$dir/pdns.pid")" 2>/dev/null || true
    rm -f "$dir/pdns.pid"
  fi
}

if [[ "$action" == "stop" ]]; then
  stop_server
  exit 0
fi

stop_server
rm -rf "$dir"
mkdir -p -m 0700 "$dir"
chmod 0700 "$dir"
api_port=$(free_port)
dns_port=$(free_port)
api_key=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')

sqlite3 "$dir/pdns.sqlite3" < /usr/share/doc/pdns-backend-sqlite3/schema.sqlite3.sql
cat > "$dir/pdns.conf" <<CONF
launch=gsqlite3
gsqlite3-database=$dir/pdns.sqlite3
local-address=127.0.0.1
local-port=$dns_port
socket-dir=$dir
api=yes
api-key=$api_key
webserver=yes
webserver-address=127.0.0.1
webserver-port=$api_port
webserver-allow-from=127.0.0.0/8
security-poll-suffix=
primary=no
secondary=no
disable-syslog=yes
guardian=no
daemon=no
default-soa-edit=INCEPTION-INCREMENT
CONF
chmod 600 "$dir/pdns.conf"

pdnsutil_() { pdnsutil --config-dir="$dir" "$@" >/dev/null 2>&1; }
for zone_file in "$here"/demo-zones/*.zone; do
  zone=$(basename "$zone_file" .zone)
  pdnsutil_ load-zone "$zone" "$zone_file"
done
# A record out of service, as the client marks it: a zone file has no way to say so.
sqlite3 "$dir/pdns.sqlite3" "UPDATE records SET disabled = 1 WHERE name = 'retired.example.com' AND type = 'A';"
pdnsutil_ set-account group5.example.org 5
pdnsutil_ set-kind group5.example.org native
pdnsutil_ create-secondary-zone secondary.example.com 127.0.0.2
pdnsutil_ create-secondary-zone secondary5.example.org 127.0.0.3
pdnsutil_ set-account secondary5.example.org 5

pdns_server --config-dir="$dir" > "$dir/pdns.log" 2>&1 &
echo $! > "$dir/pdns.pid"

for _ in $(seq 1 100); do
  # The header comes on standard input (printf is built into the shell, so it shows in no process list).
  if printf 'X-API-Key: %s\n' "$api_key" |
    curl -fsS -H @- "http://127.0.0.1:$api_port/api/v1/servers/localhost" >/dev/null 2>&1; then
    break
  fi
  sleep 0.1
done

echo "DIR=$dir"
echo "SERVER=127.0.0.1"
echo "PORT=$api_port"
echo "API_KEY=$api_key"
echo "DNS_PORT=$dns_port"
