#!/usr/bin/env bash
# Builds Tumblewick and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/tumblewick
