#!/bin/sh
# Runs every test: the unit and end-to-end suites in a normal build and again
# in an address- and undefined-behaviour-sanitizer build; the window tests
# under Xvfb and the browser tests of the playground; a short fuzzing run.
# Usage: scripts/test.sh        (after scripts/setup.sh)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

echo "=== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKOSPEL_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600

echo "=== sanitizer build (address, undefined)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKOSPEL_SANITIZE=ON -DKOSPEL_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize -j "$jobs" --output-on-failure --timeout 900

echo "=== style: clang-format and clang-tidy"
sh scripts/check-style.sh

echo "=== browser tests of the playground"
sh web/test.sh "$root/build"

echo "=== a short fuzzing run (address and undefined-behaviour sanitizers)"
sh fuzz/fuzz.sh 60
