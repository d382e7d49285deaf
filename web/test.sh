#!/bin/sh
# Builds the playground and runs its tests in Debian's chromium, comparing the
# page with the native programs of BIN_DIR (kospeltr, kospelpng, kospelsvg and
# kospelgif).
# Usage: web/test.sh BIN_DIR
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 BIN_DIR" >&2
    exit 2
fi
bin=$(cd "$1" && pwd)
web=$(cd "$(dirname "$0")" && pwd)

if ! command -v chromium >/dev/null; then
    echo "chromium is not installed (apt-get install chromium)" >&2
    echo "0 passed, 1 failed"
    exit 1
fi

# build.sh installs the packages (playwright-core and pngjs among them).
sh "$web/build.sh"
exec node "$web/tests/browser_tests.js" "$bin"
