#!/usr/bin/env bash
# Builds the Debian package from the build folder given (default: build), checks what `cmake --install` puts into a
# private prefix with the desktop's own validators, and checks the package: its dependencies name the Qt and curl
# runtime packages, and installing it gives a working varnel-client and its desktop entry. Installing needs root:
# anyone else gets the package's contents and apt's simulated install instead.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
app_id=org.varnel.VarnelClient
icon_sizes=(16 22 24 32 48 64 128 256)

fail() {
  echo "check-package: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "-- Build and package"
cmake --build "$build_dir" --target varnel-client varnel_icons >/dev/null
rm -f "$build_dir"/varnel-client_*.deb
(cd "$build_dir" && cpack -G DEB >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$build_dir"/varnel-client_*.deb)
version=$(dpkg-deb -f "$deb" Version)

echo "-- cmake --install into a private prefix"
prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
expected=(bin/varnel-client "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg")
for size in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png"); done
for file in "${expected[@]}"; do
  [[ -f "$prefix/$file" ]] || fail "cmake --install did not put $file"
done
for size in "${icon_sizes[@]}"; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png" | grep -q "PNG image data, $size x $size" ||
    fail "the ${size}x${size} icon is not a PNG of that size"
done
desktop-file-validate "$prefix/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"

echo "-- Package $deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for runtime in libqt6core6 libqt6gui6 libqt6widgets6 libcurl4; do
  grep -Eq "(^|, )$runtime( |,|$)" <<<"$depends" || fail "Depends lacks $runtime"
done
contents=$(dpkg-deb -c "$deb")
for file in "${expected[@]}"; do
  grep -q "\./usr/$file\$" <<<"$contents" || fail "the package lacks /usr/$file"
done

# Nothing may need a display to answer --version.
check_version() {  # program
  local answer
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$1" --version)
  [[ "$answer" == "Varnel Client $version" ]] || fail "$1 --version said '$answer'"
}
check_version "$prefix/bin/varnel-client"

if [[ $(id -u) -ne 0 ]]; then
  echo "-- Not root: the package is not installed here; apt simulates installing it"
  apt-get install --simulate "$(realpath "$deb")" >"$work/apt.log" || { cat "$work/apt.log"; fail "apt cannot install it"; }
  echo "check-package: passed (install simulated)"
  exit 0
fi

echo "-- Install with apt"
# Several checkouts on one machine install the same package: one at a time.
exec 9>/tmp/varnel-client-package-check.lock
flock 9
installed_before=$(dpkg-query -W -f='${Status}' varnel-client 2>/dev/null | grep -c "install ok installed" || true)
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$(realpath "$deb")" >"$work/apt.log" ||
  { cat "$work/apt.log"; fail "apt-get install failed"; }
check_version /usr/bin/varnel-client
desktop-file-validate "/usr/share/applications/$app_id.desktop"
[[ -f "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ]] || fail "the icon is not installed"
# A machine that did not have the client before does not keep it.
if [[ "$installed_before" == 0 ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=600 varnel-client >/dev/null
fi
echo "check-package: passed (installed with apt)"
