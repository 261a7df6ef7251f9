#!/usr/bin/env bash
# Makes the pictures of the windows: builds the client when needed, starts a private PowerDNS server with the demo
# zones on 127.0.0.1, runs the client in a virtual display connected to that server with a zone and a record open,
# saves PNG pictures of the windows and stops the server again.
#   screenshots.sh [OUTPUT_DIR]    (default: screenshots; BUILD_DIR selects the build folder, default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
out_dir=$(realpath -m "${1:-screenshots}")
client="$build_dir/sources/app/varnel-client"

if [[ ! -x "$client" ]]; then
  if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
  fi
  cmake --build "$build_dir" --target varnel-client
fi

work_dir=$(mktemp -d)
cleanup() {
  bash scripts/pdns-demo.sh stop "$work_dir/pdns" || true
  rm -rf "$work_dir"
}
trap cleanup EXIT

connection=$(bash scripts/pdns-demo.sh start "$work_dir/pdns")
eval "$connection"

# The client itself always connects to 127.0.0.1 in this mode; only the port and the key come from the server. Its
# settings go to the work folder: the pictures show a first start and the user's remembered connection stays as is.
XDG_CONFIG_HOME="$work_dir/config" \
VARNEL_SCREENSHOT_DIR="$out_dir" \
VARNEL_SCREENSHOT_PORT="$PORT" \
VARNEL_SCREENSHOT_KEY="$API_KEY" \
VARNEL_SCREENSHOT_ZONE=example.com \
VARNEL_SCREENSHOT_RECORD_TYPE=MX \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$client"
