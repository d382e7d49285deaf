#!/bin/sh
# Runs every test, phase after phase, and goes on past a failing phase so that
# one run tells everything: the unit and end-to-end suites in a normal build
# and again in an address- and undefined-behaviour-sanitizer build (the window
# tests under an Xvfb of their own among them), both built with warnings as
# errors; the browser tests of the playground; the style checks; a short
# fuzzing run. Each phase prints one line, and its output
# is kept in build/test-logs/; the last line counts the phases as
# "N passed, M failed", and the status is non-zero when any failed.
# Usage: scripts/test.sh        (after scripts/setup.sh)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
logs=$root/build/test-logs
mkdir -p "$logs"
passed=0
failed=0

# phase NAME LOG COMMAND...: runs COMMAND with its output in LOG and prints
# NAME with the outcome on one line; on failure the end of LOG follows.
phase() {
  name=$1 log=$2
  shift 2
  printf '%-58s ' "$name"
  start=$(date +%s)
  if "$@" >"$log" 2>&1; then
    outcome=pass
    passed=$((passed + 1))
  else
    outcome=FAIL
    failed=$((failed + 1))
  fi
  printf '%s  %4d s%s\n' "$outcome" "$(($(date +%s) - start))" "$(counts "$log")"
  if [ "$outcome" = FAIL ]; then
    tail -n 40 "$log" | sed 's/^/    | /'
    echo "    (all of it: $log)"
  fi
  [ "$outcome" = pass ]
}

# The test runners' own counts, where the log has them.
counts() {
  line=$(grep -E '^[0-9]+% tests passed|^[0-9]+ passed, [0-9]+ failed$|^stat::number_of_executed_units' "$1" | tail -n 1)
  case $line in
    *tests\ passed*) echo "  $(echo "$line" | sed -E 's/.*, ([0-9]+) tests? failed out of ([0-9]+).*/\2 tests, \1 failed/')" ;;
    *passed,*) echo "  browser tests: $line" ;;
    stat::*) echo "  $(echo "$line" | sed -E 's/.*: *//') programs run" ;;
  esac
}

not_run() {
  printf '%-58s FAIL  not run: %s\n' "$1" "$2"
  failed=$((failed + 1))
}

normal_build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKOSPEL_WERROR=ON && cmake --build build -j "$jobs"
}
sanitize_build() {
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKOSPEL_SANITIZE=ON -DKOSPEL_WERROR=ON &&
    cmake --build build-sanitize -j "$jobs"
}

if phase "build (normal)" "$logs/build.log" normal_build; then
  phase "unit, end-to-end, window and picture tests" "$logs/tests.log" \
    ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
  phase "browser tests of the playground (chromium)" "$logs/browser.log" \
    sh web/test.sh "$root/build"
else
  not_run "unit, end-to-end, window and picture tests" "the build failed"
  not_run "browser tests of the playground (chromium)" "the build failed"
fi

if phase "build (address and undefined-behaviour sanitizers)" "$logs/build-sanitize.log" sanitize_build; then
  phase "the same tests under the sanitizers" "$logs/tests-sanitize.log" \
    env ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize -j "$jobs" --output-on-failure --timeout 900
else
  not_run "the same tests under the sanitizers" "the build failed"
fi

phase "style: clang-format and clang-tidy" "$logs/style.log" sh scripts/check-style.sh

# Fuzzing feeds the interpreter programs made by mutating the test cases, for
# a minute, under the sanitizers, and fails on a crash, a hang, a leak or a
# broken internal check; it prints nothing until it is done.
phase "fuzzing for 60 s (mutated programs, under the sanitizers)" "$logs/fuzz.log" \
  sh fuzz/fuzz.sh 60

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
