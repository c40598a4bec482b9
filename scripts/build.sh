#!/usr/bin/env bash
# Configures and builds everything in build/. Configuring every time lets a
# tree first made by the play command, before the test tools were there,
# find them now.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
else
  cmake -S . -B build >/dev/null
fi
cmake --build build
