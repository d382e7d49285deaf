#!/bin/sh
# Measures kospeltr on about a million traced commands, writing to /dev/null,
# beside a plain C printf loop that writes the same lines.
# Usage: bench/trace/run.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
tracer="$build/kospeltr"
[ -x "$tracer" ] || { echo "no $tracer: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/printf_baseline" "$here/printf_baseline.c"

# Both must write the same bytes, or the comparison means nothing.
"$tracer" "$here/million.kos" > "$work/trace.txt"
"$work/printf_baseline" > "$work/baseline.txt"
if ! cmp -s "$work/trace.txt" "$work/baseline.txt"; then
  echo "the baseline does not write the same lines as kospeltr" >&2
  exit 1
fi
commands=$(grep -c -v -e '^Start of while loop$' -e '^End of while loop$' \
  -e '^Starting subroutine' -e '^End of subroutine $' -e '^CLS$' -e '^$' "$work/trace.txt" || true)
lines=$(grep -c '' "$work/trace.txt")

best() {  # best of five wall-clock runs, in seconds
  best=""
  for _ in 1 2 3 4 5; do
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

t_ours=$(best "$tracer" "$here/million.kos")
t_printf=$(best "$work/printf_baseline")
rss=$(/usr/bin/time -f '%M' "$tracer" "$here/million.kos" 2>&1 >/dev/null | tail -1)

printf 'traced commands:        %d (%d trace lines)\n' "$commands" "$lines"
printf 'kospeltr to /dev/null:  %.3f s, %.2f million commands/s\n' "$t_ours" "$(echo "$commands / $t_ours / 1000000" | bc -l)"
printf 'printf loop, same text: %.3f s\n' "$t_printf"
printf 'ratio kospeltr/printf:  %.2f (aim: at most 2)\n' "$(echo "$t_ours / $t_printf" | bc -l)"
printf 'peak resident memory:   %d KiB (aim: under 4096)\n' "$rss"
