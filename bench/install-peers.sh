#!/bin/sh
# Installs, as root, the programs the benchmarks compare kospel with: UCBLogo,
# Python's turtle module (Tk) and Lua 5.4, from Debian's packages, and GNU
# time, with which bench/trace reads the peak memory. Neither building,
# running nor testing kospel needs them, so scripts/setup.sh leaves them out.
#
#     bench/install-peers.sh
set -eu
packages="ucblogo python3-tk lua5.4 time"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -z "$missing" ]; then
  echo "The benchmarks' peers are installed."
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "Install them as root: sudo sh $0 (missing:$missing)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing
