#!/usr/bin/env bash
# Installs what the game needs, builds only the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --game
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target tumblewick
# The game prints this for friends to type: from their own copy, at its top.
export TUMBLEWICK_COMMAND="bash scripts/play.sh"
exec build/tumblewick "$@"
