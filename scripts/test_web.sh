#!/usr/bin/env bash
# Builds the web version (build-web/) and runs the browser tests in the
# system's headless Chromium, against the replay driver of the plain build:
# the game frame for frame, and the page around it (touch, gamepads, the
# offline copy, small windows). Screenshots land in build-web/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh --build-only
if [ ! -x build/tools/replay/tumblewick-replay ]; then
  bash scripts/build.sh
fi
node --test --test-reporter=spec --test-concurrency=1 tests/web/browser_test.mjs tests/web/page_test.mjs \
  tests/web/journal_test.mjs tests/web/rooms_test.mjs tests/web/desync_test.mjs
