#!/bin/sh
# Renders every example's picture anew with kospelpng, on purpose: after a
# change that is meant to change what the examples draw. Review the new
# pictures before committing them.
# Usage: tests/window/update_examples.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
exec python3 "$root/tests/window/check_examples.py" --bin-dir "${1:-$root/build}" --update
