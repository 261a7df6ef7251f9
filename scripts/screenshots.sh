#!/usr/bin/env bash
# Makes the pictures of the windows: builds the picture tool when needed, starts a private PowerDNS server with the
# demo zones on 127.0.0.1, runs the tool in a virtual display (the client's windows connected to that server with a
# zone and a record open), which saves PNG pictures of the windows, and stops the server again.
#   screenshots.sh [OUTPUT_DIR]    (default: screenshots; BUILD_DIR selects the build folder, default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
out_dir=$(realpath -m "${1:-screenshots}")
tool="$build_dir/tools/screenshots/varnel-screenshots"

if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
fi
cmake --build "$build_dir" --target varnel-screenshots

# A private folder (mode 0700): the server's configuration in it holds the API key, and so does the key file the
# tool reads. The key goes into the file through a shell built-in (printf), never on a command line (ps).
work_dir=$(mktemp -d)
cleanup() {
  bash scripts/pdns-demo.sh stop "$work_dir/pdns" || true
  rm -rf "$work_dir"
}
trap cleanup EXIT

connection=$(bash scripts/pdns-demo.sh start "$work_dir/pdns")
eval "$connection"
(umask 077 && printf '%s\n' "$API_KEY" > "$work_dir/api-key")

# The tool always connects to 127.0.0.1; only the port and the key come from the server. Its settings go to the work
# folder: the pictures show a first start and the user's remembered connection stays as is.
XDG_CONFIG_HOME="$work_dir/config" \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$tool" --port "$PORT" --key-file "$work_dir/api-key" --zone example.com --record-type MX "$out_dir"
