#!/bin/sh
# Start-up: kospeltr and kospelpng on an empty program beside /bin/true, each
# started by a small C launcher (an interpreter's own start-up would swamp
# what is measured), interleaved, medians of 301 runs, every exit status
# checked. Measures and prints; checks no aim.
# Usage: bench/start/run.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
for program in kospeltr kospelpng; do
  [ -x "$build/$program" ] || { echo "no $build/$program: build first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/launch" "$here/launch.c"
: > "$work/empty.kos"
set -- $("$work/launch" 301 /bin/true -- "$build/kospeltr" "$work/empty.kos" \
  -- "$build/kospelpng" "$work/empty.kos" "$work/empty.png")
echo "$1 $2 $3" | awk '{
  printf "/bin/true:                  %7.0f us\n", $1
  printf "kospeltr, empty program:    %7.0f us  %.2f x /bin/true (aim: at most 1.3)\n", $2, $2 / $1
  printf "kospelpng, empty program:   %7.0f us  %.2f x /bin/true (aim: at most 1.3)\n", $3, $3 / $1
}'
