#!/bin/sh
# Sets everything up on a fresh Debian machine: installs the packages (as root,
# through sudo when run as another user), builds the programs into build/, and
# runs kospeltr on the first example.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "$(id -u)" -eq 0 ]; then
  sh scripts/install-deps.sh
elif command -v sudo >/dev/null 2>&1; then
  sudo sh scripts/install-deps.sh
else
  sh scripts/install-deps.sh
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"

echo "--- build/kospeltr examples/first.kos"
build/kospeltr examples/first.kos
echo
