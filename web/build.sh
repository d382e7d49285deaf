#!/bin/sh
# Builds the playground: the interpreter with the page's output compiled to
# WebAssembly by em++, wrapped into dist/kospel-worker.js, the one generated
# file the page loads. Usage: web/build.sh
set -eu

web=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$web")
out="$web/build"
mkdir -p "$out" "$web/dist"

# The interpreter's own files and the screen with the drawing output, as the
# CMake build lists them, then the trace output, then the page's side.
interpreter=$(sed -n '/add_library(kospel_interpreter STATIC/,/)/p' "$root/CMakeLists.txt" |
    grep -o 'src/[^ )]*\.cpp')
screen=$(sed -n -e '/add_library(kospel_screen STATIC/,/)/p' -e '/target_sources(kospel_screen/p' \
    "$root/cmake/graphics.cmake" | grep -o 'src/[^ )]*\.cpp')
sources=""
for f in $interpreter $screen src/trace/trace_output.cpp; do
    sources="$sources $root/$f"
done
sources="$sources $(ls "$web"/src/*.cpp)"

# Terser and acorn, which em++ uses at -O1 and above, are Debian's node modules.
export NODE_PATH=/usr/share/nodejs

exports='_kospel_run,_kospel_message,_kospel_position,_kospel_loaded_text,_kospel_loaded_length,_kospel_event_delay_address,_malloc,_free'

# shellcheck disable=SC2086
em++ -std=c++20 -O2 -Wall -Wextra -Werror -fexceptions \
    -I "$root/src" -I "$web/src" \
    $sources \
    -sMODULARIZE=1 -sEXPORT_NAME=createKospelModule -sENVIRONMENT=web,worker,node \
    -sSINGLE_FILE=1 -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 \
    -sINITIAL_MEMORY=16777216 -sALLOW_MEMORY_GROWTH=1 \
    -sEXPORTED_FUNCTIONS="$exports" -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString \
    -o "$out/kospel_module.js"

node "$web/tools/bundle_worker.js" "$out/kospel_module.js" "$web/js/worker_main.js" \
    "$root/src/core/output.h" "$web/dist/kospel-worker.js"
node "$web/tools/bundle_examples.js" "$root/examples" "$web/dist/kospel-examples.js"
echo "built $web/dist/kospel-worker.js ($(wc -c < "$web/dist/kospel-worker.js") bytes)"
