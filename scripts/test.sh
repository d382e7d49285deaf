#!/bin/sh
# Runs every test, phase after phase, and goes on past a failing phase so that
# one run tells everything: the unit, end-to-end and Python suites in a normal build
# and again in an address- and undefined-behaviour-sanitizer build (the window
# tests under an Xvfb of their own among them), both built with warnings as
# errors; the browser tests of the playground; the Python package installed
# as its users install it, and its tests; the README's Python steps done
# literally in a fresh HOME, their notebooks opened in chromium; the style
# checks; a short fuzzing run. Each phase prints one line, and its output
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
  line=$(grep -E '^[0-9]+% tests passed|^[0-9]+ passed, [0-9]+ failed$|^stat::number_of_executed_units|^[0-9]+ passed.* in [0-9.]+s$' "$1" | tail -n 1)
  case $line in
    *passed*\ in\ *s) echo "  Python tests: $line" ;;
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

# The Python package as its users install it: into a virtual environment
# over Debian's Python and its packages, with pip from the checkout (no
# index: everything comes from Debian), as a wheel too, and by cmake
# --install and the .deb; then its tests against the installed package.
python_package() {
  python=python3
  [ -x /usr/bin/python3 ] && python=/usr/bin/python3
  venv=$root/build/python-venv
  rm -rf "$venv" "$root/build/python-wheel" "$root/build/python-install"
  "$python" -m venv --system-site-packages "$venv" &&
    "$venv/bin/pip" install --no-build-isolation --no-index "$root" &&
    "$venv/bin/pip" wheel --no-build-isolation --no-index --no-deps -w "$root/build/python-wheel" "$root" &&
    ls "$root"/build/python-wheel/kospel-*.whl &&
    (cd "$root/build" && env -u PYTHONPATH "$venv/bin/python" -c \
      'import kospel, sys; sys.exit(0 if "/python-venv/" in kospel.__file__ else "kospel is not the installed one")') &&
    (cd "$root/build" && env -u PYTHONPATH KOSPEL_BIN_DIR="$root/build" "$venv/bin/python" -m pytest -q \
      -p no:cacheprovider "$root/tests/python") &&
    cmake --install build --prefix "$root/build/python-install" >/dev/null &&
    (cd "$root/build" && PYTHONPATH=$(echo "$root"/build/python-install/lib/python3*/site-packages) \
      "$python" -c 'import kospel; assert "python-install" in kospel.__file__ and kospel.run("FG 1").ok') &&
    (cd build && cpack >/dev/null) &&
    dpkg-deb -c build/kospel_*.deb >"$root/build/python-deb-files.txt" &&
    grep -q "/usr/lib/python3/dist-packages/kospel/_kospel" "$root/build/python-deb-files.txt"
}

if phase "build (normal)" "$logs/build.log" normal_build; then
  phase "unit, end-to-end, window, picture and Python tests" "$logs/tests.log" \
    ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
  phase "browser tests of the playground (chromium)" "$logs/browser.log" \
    sh web/test.sh "$root/build"
  phase "Python package: pip install, wheel, cmake --install, .deb" "$logs/python.log" python_package
  phase "Python README steps: fresh HOME, notebooks, HTML in chromium" "$logs/python-readme.log" \
    python3 tests/readme/check_python_steps.py --root "$root"
else
  not_run "unit, end-to-end, window, picture and Python tests" "the build failed"
  not_run "browser tests of the playground (chromium)" "the build failed"
  not_run "Python package: pip install, wheel, cmake --install, .deb" "the build failed"
  not_run "Python README steps: fresh HOME, notebooks, HTML in chromium" "the build failed"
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
# The language server's reader and core get the bytes of clients' sessions,
# mutated, for half a minute.
phase "fuzzing the language server for 30 s (mutated sessions, under the sanitizers)" "$logs/lsp-fuzz.log" \
  sh fuzz/lsp_fuzz.sh 30

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
