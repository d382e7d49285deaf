#!/bin/sh
# Fuzzes the language server (its message reader and core) for SECONDS,
# starting from a few sessions of messages, in the build of fuzz/fuzz.sh.
# Exits non-zero and prints the reproducer when an input crashes, leaks,
# runs out of memory or time, or trips the sanitizers.
#
#     fuzz/lsp_fuzz.sh SECONDS
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
seconds=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOSPEL_FUZZ_BUILD:-$root/build-fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKOSPEL_FUZZ=ON -DKOSPEL_TESTS=OFF -DKOSPEL_GRAPHICS=OFF >/dev/null
fi
cmake --build "$build" --target kospel_lsp_fuzz -j 6 >/dev/null

corpus=$build/lsp-fuzz-corpus
seeds=$build/lsp-fuzz-seeds
artifacts=$build/lsp-fuzz-artifacts
mkdir -p "$corpus" "$artifacts"
rm -rf "$seeds"
mkdir -p "$seeds"
# The golden cases' sessions as seeds: each message framed as a client sends it.
python3 - "$root/tests/lsp/golden" "$seeds" <<'PY'
import json, os, sys
source, out = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(source)):
    case = json.load(open(os.path.join(source, name), encoding="utf-8"))
    data = b"\x01"
    for message in case["send"]:
        if isinstance(message, str):
            data += message.encode()
        else:
            body = json.dumps(message).encode()
            data += b"Content-Length: %d\r\n\r\n" % len(body) + body
    open(os.path.join(out, name), "wb").write(data)
PY
rm -f "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-* "$artifacts"/slow-unit-*

status=0
"$build/kospel_lsp_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=20000 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$build/lsp-fuzz.log" 2>&1 || status=$?
grep -E '^(#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+== ERROR)' "$build/lsp-fuzz.log" || true
found=$(ls "$artifacts" 2>/dev/null | head -n 20)
if [ "$status" -ne 0 ] || [ -n "$found" ]; then
  echo "fuzzing the language server found a fault (status $status); the log is $build/lsp-fuzz.log" >&2
  sed -n '/ERROR\|runtime error\|Test unit written\|deadly signal/,+30p' "$build/lsp-fuzz.log" | head -n 60 >&2
  for name in $found; do
    echo "reproducer $artifacts/$name:" >&2
    python3 -c 'import sys; print(repr(open(sys.argv[1], "rb").read()))' "$artifacts/$name" >&2
  done
  exit 1
fi
echo "fuzzed the language server for $seconds s: no fault found"
