#!/bin/sh
# Builds the fuzzing target if needed and fuzzes for SECONDS with JOBS worker
# processes (default 1), starting from the seeds and the corpus kept from
# earlier runs. Exits non-zero and prints the reproducer when an input crashes,
# leaks, runs out of memory or time, or breaks one of the target's checks.
#
#     fuzz/fuzz.sh SECONDS [JOBS]
#
# The build goes to build-fuzz (or $KOSPEL_FUZZ_BUILD) with clang; building
# does not count against SECONDS.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 SECONDS [JOBS]" >&2
  exit 2
fi
seconds=$1
jobs=${2:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOSPEL_FUZZ_BUILD:-$root/build-fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKOSPEL_FUZZ=ON -DKOSPEL_TESTS=OFF -DKOSPEL_GRAPHICS=OFF >/dev/null
fi
cmake --build "$build" --target kospel_fuzz -j "$(nproc)" >/dev/null

corpus=$build/fuzz-corpus
seeds=$build/fuzz-seeds
artifacts=$build/fuzz-artifacts
mkdir -p "$corpus" "$artifacts"
rm -rf "$seeds"
mkdir -p "$seeds"
python3 "$root/fuzz/build_corpus.py" "$seeds" >/dev/null
cp "$root"/fuzz/seeds/* "$seeds/"

# Earlier findings would stop the run at once; they are kept as cases instead.
rm -f "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-* "$artifacts"/slow-unit-*

set -- -dict="$root/fuzz/kospel.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=40000 -print_final_stats=1 -artifact_prefix="$artifacts/"
if [ "$jobs" -gt 1 ]; then
  set -- "$@" -fork="$jobs"
fi

status=0
"$build/kospel_fuzz" "$@" "$corpus" "$seeds" >"$build/fuzz.log" 2>&1 || status=$?
grep -E '^(#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb|INFO: fuzz|==[0-9]+== ERROR)' "$build/fuzz.log" || true

found=$(ls "$artifacts" 2>/dev/null | head -n 20)
if [ "$status" -ne 0 ] || [ -n "$found" ]; then
  echo "fuzzing found a fault (status $status); the log is $build/fuzz.log" >&2
  sed -n '/ERROR\|runtime error\|Test unit written\|deadly signal/,+30p' "$build/fuzz.log" | head -n 60 >&2
  for name in $found; do
    echo "reproducer $artifacts/$name:" >&2
    python3 -c 'import sys; print(repr(open(sys.argv[1], "rb").read()))' "$artifacts/$name" >&2
    echo "run it again with: $build/kospel_fuzz $artifacts/$name" >&2
  done
  exit 1
fi
echo "fuzzed for $seconds s with $jobs job(s): no fault found"
