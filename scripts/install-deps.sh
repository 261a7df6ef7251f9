#!/usr/bin/env bash
# Installs what building, testing, packaging and the demo need on Debian 12, and nothing that is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
  libcurl4-openssl-dev curl libldns-dev libsqlite3-dev
  pdns-server pdns-backend-sqlite3 sqlite3 bind9-dnsutils bind9-utils
  pdns-backend-pgsql postgresql-15
  xvfb xauth x11-apps imagemagick fonts-dejavu-core
  libclang-rt-14-dev clang clang-format-16
  nginx-light openssl ca-certificates
  librsvg2-bin desktop-file-utils appstream dpkg-dev file
  qtkeychain-qt6-dev dbus-daemon gnome-keyring libsecret-tools
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Debian packages start system-wide servers where they can (pdns on port 53, nginx on port 80 of every
# address); the project only ever runs private ones on 127.0.0.1.
for service in pdns nginx; do
  if command -v systemctl >/dev/null 2>&1 && systemctl is-active --quiet "$service" 2>/dev/null; then
    systemctl stop "$service" || true
    systemctl disable "$service" >/dev/null 2>&1 || true
  fi
done

# Installing PostgreSQL makes the machine's own cluster and starts it on port 5432 where it can. The tests never use
# it (each makes a private cluster on a free port): one that this script brought in is stopped and kept from starting
# at boot; one that was there before is the machine owner's and is left alone.
if [[ " ${missing[*]-} " == *" postgresql-15 "* ]]; then
  if command -v systemctl >/dev/null 2>&1 && systemctl is-active --quiet postgresql 2>/dev/null; then
    $SUDO systemctl stop postgresql || true
    $SUDO systemctl disable postgresql >/dev/null 2>&1 || true
  fi
  if command -v pg_ctlcluster >/dev/null 2>&1; then
    $SUDO pg_ctlcluster 15 main stop >/dev/null 2>&1 || true
  fi
fi

