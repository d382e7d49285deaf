#!/bin/sh
# Measures the diagnostics' analysis of a 2,000-line program (see
# analysis_bench.cpp), pinned to one processor so the runs compare.
# Usage: bench/diagnose/run.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
bench="$build/tests/analysis_bench"
[ -x "$bench" ] || { echo "no $bench: build first (cmake --build $build --target analysis_bench)" >&2; exit 1; }
if command -v taskset >/dev/null 2>&1; then
  taskset -c 1 "$bench"
else
  "$bench"
fi
