#!/bin/sh
# Sets everything up on a fresh Debian machine: installs the packages (as root,
# through sudo or su when run as another user), builds the programs into
# build/, and runs kospeltr on the first example. The package manager's and the
# compiler's output go to build/setup.log; the terminal gets a few lines of
# progress and, at the end, what to do next.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mkdir -p build
log=build/setup.log
# Created here so that it stays the caller's file when root writes into it.
: >"$log"

fail() {
  echo "$1; the end of $log:" >&2
  tail -n 30 "$log" >&2
  exit 1
}

echo "[1/3] Debian packages: compilers, SDL2, libpng, giflib, Xvfb, clang, emscripten, chromium, Node.js, Python"
if [ "$(id -u)" -eq 0 ]; then
  sh scripts/install-deps.sh --log "$log"
elif command -v sudo >/dev/null 2>&1; then
  echo "      (through sudo, which may ask for your password)"
  sudo sh scripts/install-deps.sh --log "$log"
elif sh scripts/install-deps.sh --log "$log" 2>/dev/null; then
  : # nothing was missing
else
  echo "      (through su, which asks for root's password)"
  su -c "sh scripts/install-deps.sh --log '$log'" root
fi

echo "[2/3] Building kospel, kospelpng, kospeltr and the Python package into build/..."
start=$(date +%s)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >>"$log" 2>&1 || fail "cmake could not configure the build"
cmake --build build -j "$(nproc)" >>"$log" 2>&1 || fail "the build failed"
echo "      built in $(($(date +%s) - start)) s"

echo "[3/3] Running a first program: build/kospeltr examples/first.kos"
build/kospeltr examples/first.kos >build/first.trace || fail "kospeltr could not run examples/first.kos"
# The trace starts every line with a line break, so the first line is empty.
sed -n '2,9s/^/      /p' build/first.trace
echo "      ... $(wc -l <build/first.trace) trace lines in all: build/first.trace"
# The Python package of the build runs the same program to the same trace.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
PYTHONPATH=build/python "$python" -c '
import sys, kospel
with open("examples/first.kos", "rb") as f, open("build/first.trace", "rb") as t:
    sys.exit(0 if kospel.run(f.read()).trace == t.read() else "the traces differ")' >>"$log" 2>&1 ||
  fail "the Python package in build/python does not run examples/first.kos as kospeltr does"
echo "      and the Python package in build/python gives the same trace"
cat <<EOF

Set up. Next steps:
  scripts/test.sh                                      run every test (a few minutes)
  build/kospel examples/spiral.kos                     see a picture in a window (a key closes it)
  build/kospelpng examples/spiral.kos /tmp/spiral.png  without a display: write it as a PNG
  web/serve.sh                                         the playground, on http://127.0.0.1:8000/
  pip install --no-build-isolation .                   the Python package, in a venv made with
                                                       python3 -m venv --system-site-packages
  man -l man/kospel.1                                  the manual page; docs/language.md is the manual
EOF
