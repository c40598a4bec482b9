#!/usr/bin/env bash
# Builds the relay alone into build/ and starts it in the foreground.
# Options go to the relay (tumblewick-relay --help lists them), e.g.
#   bash scripts/relay.sh --port 24680 --web-root build-web/site
# Without --web-root it serves the browser build in build-web/site when
# scripts/web.sh has made one (an installed relay serves the installed site).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --game
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target tumblewick-relay
site=()
if [[ " $* " != *" --web-root"* && -f build-web/site/index.html ]]; then
  site=(--web-root build-web/site)
fi
exec build/relay/tumblewick-relay "${site[@]}" "$@"
