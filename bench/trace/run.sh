#!/bin/sh
# Measures kospeltr on about a million traced commands, writing to /dev/null,
# beside two C programs that write the same lines: a printf loop, and one
# that formats by hand (the realistic floor). Medians of interleaved runs.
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
cc -O2 -o "$work/hand_baseline" "$here/hand_baseline.c"

# Each baseline must write the same bytes, or the comparison means nothing.
"$tracer" "$here/million.kos" > "$work/trace.txt"
for baseline in printf_baseline hand_baseline; do
  "$work/$baseline" > "$work/$baseline.txt"
  if ! cmp -s "$work/trace.txt" "$work/$baseline.txt"; then
    echo "$baseline does not write the same lines as kospeltr" >&2
    exit 1
  fi
done
commands=$(grep -c -v -e '^Start of while loop$' -e '^End of while loop$' \
  -e '^Starting subroutine' -e '^End of subroutine $' -e '^CLS$' -e '^$' "$work/trace.txt" || true)
lines=$(grep -c '' "$work/trace.txt")
rss=$(/usr/bin/time -f '%M' "$tracer" "$here/million.kos" 2>&1 >/dev/null | tail -1)

# Medians of 21 interleaved runs, every exit status checked.
PYTHONPATH="$here/.." python3 - "$tracer" "$here/million.kos" "$work" "$commands" "$lines" "$rss" <<'PY'
import sys
import timing

tracer, program, work, commands, lines, rss = sys.argv[1:]
commands, lines = int(commands), int(lines)
t = timing.interleaved_medians({
    "ours": [tracer, program],
    "printf": [work + "/printf_baseline"],
    "hand": [work + "/hand_baseline"],
}, rounds=21)
print(f"traced commands:           {commands} ({lines} trace lines)")
print(f"kospeltr to /dev/null:     {t['ours']:.4f} s, {commands / t['ours'] / 1e6:.2f} million commands/s")
print(f"printf loop, same text:    {t['printf']:.4f} s")
print(f"hand formatting, same text: {t['hand']:.4f} s")
print(f"ratio kospeltr/printf:     {t['ours'] / t['printf']:.2f}")
print(f"ratio kospeltr/hand:       {t['ours'] / t['hand']:.2f} (aim: at most 2)")
print(f"peak resident memory:      {rss} KiB (aim: under 4096)")
PY
