#!/usr/bin/env bash
# Builds the browser version into build-web/ (emscripten, no SDL) and serves
# build-web/site/ on http://127.0.0.1:8000 (another port: PORT=8080). The
# site folder is all a static web host needs.
#   bash scripts/web.sh --build-only    builds, serves nothing
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --web
export NODE_PATH=/usr/share/nodejs   # emscripten's optimiser needs Debian's acorn
if [ ! -f build-web/build.ninja ]; then
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build-web
[ "${1:-}" = "--build-only" ] && exit 0
port="${PORT:-8000}"
echo "Tumblewick: http://127.0.0.1:$port/  (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
