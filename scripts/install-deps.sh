#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the till, but only when one of them
# is missing. Runs apt-get directly as root, through sudo otherwise.
set -euo pipefail

# libxkbcommon-dev: the Qt 6 CMake files look for XKB at every configure.
# python3-openpyxl, python3-pil: tests read exported workbooks and pictures back with readers that are not ours.
# xvfb, xdotool: window tests also run on a private X server without a window manager, tapped and
# typed through the server itself.
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev
  firebird3.0-server-core firebird3.0-server firebird3.0-utils libfbclient2 firebird-dev
  libsqlite3-dev libcurl4-openssl-dev libxlsxwriter-dev libzint-dev zlib1g-dev libjpeg-dev pxlib-dev libzip-dev
  libbenchmark-dev libcups2-dev cups-daemon cups-client
  socat xvfb xauth xdotool poppler-utils zbar-tools python3-pyftpdlib python3-openpyxl python3-pil fonts-dejavu-core fonts-dejavu-extra unzip
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "install-deps: all ${#PACKAGES[@]} packages are installed"
  exit 0
fi

echo "install-deps: installing ${#missing[@]} missing package(s): ${missing[*]}"

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: ERROR: packages are missing and this user is not root and has no sudo." >&2
  echo "Ask an administrator to run: apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

apt_opts=(-y -q --no-install-recommends -o DPkg::Lock::Timeout=300)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=300 update
if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install "${apt_opts[@]}" "${missing[@]}" </dev/null; then
  echo "install-deps: ERROR: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
echo "install-deps: done"
