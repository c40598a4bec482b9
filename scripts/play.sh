#!/usr/bin/env bash
# Installs what the game needs, builds only the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --game
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target tumblewick
exec build/tumblewick "$@"
