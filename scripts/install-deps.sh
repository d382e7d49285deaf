#!/bin/sh
# Installs, as root, the Debian packages that building, running and testing
# need, and no more: the programs the benchmarks compare kospel with come
# from bench/install-peers.sh. Safe to run again; it installs only what is
# missing.
#
#     scripts/install-deps.sh [--log FILE]
#
# With --log, apt-get's own output goes to FILE and only a few lines of
# progress reach the terminal; without it, everything is shown.
set -eu

log=""
if [ "${1:-}" = "--log" ] && [ $# -eq 2 ]; then
  log=$2
elif [ $# -ne 0 ]; then
  echo "usage: $0 [--log FILE]" >&2
  exit 2
fi

PACKAGES="
  cmake g++ make pkg-config python3 git dpkg-dev file
  libgtest-dev libtomlplusplus-dev nlohmann-json3-dev
  neovim
  libsdl2-dev libpng-dev libgif-dev librsvg2-bin
  xvfb xauth xdotool imagemagick
  clang libclang-rt-14-dev clang-format clang-tidy
  emscripten chromium
  pybind11-dev python3-dev python3-numpy python3-ipykernel python3-nbclient python3-nbformat
  python3-venv python3-pip python3-setuptools python3-wheel python3-pytest
  python3-nbconvert jupyter-nbconvert python3-pil
"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# The playground's browser tests need Node.js and npm. A machine may carry
# them from elsewhere than Debian (a newer Node.js whose package brings npm);
# Debian's npm is asked for only when there is no npm at all, as it would
# replace that Node.js with Debian's.
command -v npm >/dev/null 2>&1 || missing="$missing npm"

if [ -z "$missing" ]; then
  echo "All the Debian packages needed are installed."
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing:$missing" >&2
  if command -v sudo >/dev/null 2>&1; then
    echo "Install them as root: sudo sh $0" >&2
  else
    echo "Install them as root: su -c 'sh $0'" >&2
  fi
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ -z "$log" ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends $missing
  exit 0
fi

: >"$log"
echo "Missing:$missing"
echo "Reading the package lists..."
if ! apt-get update >>"$log" 2>&1; then
  echo "apt-get update failed; the end of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
# The count and the size come from apt-get itself: the packages it would
# unpack and the archives it would fetch for them.
count=$(apt-get install -s --no-install-recommends $missing 2>>"$log" | grep -c '^Inst ' || true)
bytes=$(apt-get install -qq --print-uris --no-install-recommends $missing 2>>"$log" |
  awk '{ sum += $3 } END { printf "%d", sum }')
echo "Installing $count packages, about $((bytes / 1000000)) MB to download (apt-get's output: $log)..."
start=$(date +%s)
if ! apt-get install -y --no-install-recommends $missing >>"$log" 2>&1; then
  echo "apt-get install failed; the end of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
echo "Packages installed in $(($(date +%s) - start)) s."
