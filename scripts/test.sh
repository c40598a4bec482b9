#!/usr/bin/env bash
# Builds everything and runs every test: first once more under the sanitizers
# with a bounded fuzz run (build-asan/, build-fuzz/), then the web build in a
# headless Chromium (build-web/), then the plain build, whose CTest summary
# closes the output. The games between processes and real windows run on
# real time beside a whole suite at once: a test that fails is run again, up to twice,
# and its first failure stays in the log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/test_sanitized.sh
bash scripts/test_web.sh
ctest --test-dir build --output-on-failure -j "$(nproc)" --repeat until-pass:3
