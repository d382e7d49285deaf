#!/bin/sh
# Renders every example's picture anew with kospelpng, on purpose: after a
# change that is meant to change what the examples draw, and the animation
# of the gallery with kospelgif, which must end on its picture. Review the
# new pictures before committing them.
# Usage: tests/window/update_examples.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
python3 "$root/tests/window/check_examples.py" --bin-dir "$build" --update
"$build/kospelgif" --step 2 --delay 30 --loop "$root/examples/spiral.kos" "$root/examples/spiral.gif"
