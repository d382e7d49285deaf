#!/bin/sh
# Builds the playground through CMake under emscripten's toolchain (Debian's
# emscripten): the interpreter with the page's output compiled to
# WebAssembly, wrapped into dist/kospel-worker.js; the examples, the editor
# (CodeMirror, from the versions package-lock.json pins, installed here with
# npm ci) and the manual's help into dist/: the generated files the page loads.
# Usage: web/build.sh [BUILD_DIR]     (default: build-web beside web/)
# KOSPEL_JOBS: how many compilers run at once (default: one a processor).
set -eu

web=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$web")
out=${1:-"$root/build-web"}

cd "$web"
if [ ! -x node_modules/.bin/esbuild ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund
fi
cd "$root"

# Terser and acorn, which em++ uses at -O1 and above, are Debian's node modules.
export NODE_PATH=/usr/share/nodejs

emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DKOSPEL_WERROR=ON >/dev/null
cmake --build "$out" --target kospel_page -j "${KOSPEL_JOBS:-$(nproc)}"
echo "built $web/dist/kospel-worker.js ($(wc -c < "$web/dist/kospel-worker.js") bytes)"
