#!/bin/sh
# Checks the habits that keep the code tidy: every C++ file laid out as
# .clang-format says, and clang-tidy's bugprone and performance checks
# (.clang-tidy) clean. Prints what is off; exits 1 when anything is.
# Usage: scripts/check-style.sh [BUILD_DIR]   (a folder for compile commands)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-"$root/build-tidy"}
status=0

# A merge's markers left in any file.
if git grep -n -E '^(<<<<<<<|>>>>>>>) |^=======$' -- . ':!*.png' ':!*.gif'; then
    echo "the lines above are a merge's markers, left unresolved"
    status=1
fi

files=$(git ls-files '*.cpp' '*.h' '*.c')
# shellcheck disable=SC2086
if ! clang-format --dry-run --Werror $files; then
    echo "clang-format: the files above differ from .clang-format (clang-format -i FILE fixes them)"
    status=1
fi

cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DKOSPEL_TESTS=OFF -DKOSPEL_JUMP_TUNING=OFF >/dev/null
sources=$(git ls-files 'src/*.cpp' 'python/src/*.cpp')
# shellcheck disable=SC2086
if ! printf '%s\n' $sources | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null; then
    echo "clang-tidy: the warnings above are to be fixed"
    status=1
fi
[ $status -eq 0 ] && echo "style: clang-format and clang-tidy are clean"
exit $status
