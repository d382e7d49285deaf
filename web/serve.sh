#!/bin/sh
# Builds the playground and serves it on this machine only.
# Usage: web/serve.sh [PORT]   (then open http://127.0.0.1:PORT/)
set -eu

web=$(cd "$(dirname "$0")" && pwd)
port=${1:-8000}
sh "$web/build.sh"
echo "the playground: http://127.0.0.1:$port/"
exec python3 -m http.server --bind 127.0.0.1 --directory "$web" "$port"
