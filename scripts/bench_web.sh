#!/usr/bin/env bash
# The web build's figures in the system's headless Chromium: transfer before
# the first frame, time to the first frame, idle CPU against a static canvas.
#   TW_IDLE_SECONDS=20 TW_IDLE_RUNS=5 (the defaults) set the idle measurement.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh --build-only
node bench/web_bench.mjs build-web/site
