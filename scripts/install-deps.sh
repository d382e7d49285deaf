#!/bin/sh
# Installs, as root, the Debian packages that building and testing need.
# Safe to run again; it installs only what is missing.
set -eu

PACKAGES="
  cmake g++ make pkg-config python3 git bc time dpkg-dev file
  libgtest-dev
  libsdl2-dev libpng-dev libgif-dev librsvg2-bin
  xvfb xauth xdotool imagemagick x11-apps
  clang libclang-rt-14-dev clang-format clang-tidy
  emscripten chromium
  ucblogo python3-tk
"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing:$missing" >&2
    echo "Run this script as root (sudo $0) to install them." >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi
