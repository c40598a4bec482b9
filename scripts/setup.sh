#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
#   --game   only what building and running the game needs (scripts/play.sh)
#   --web    only what the browser build needs (scripts/web.sh)
set -euo pipefail

# The game; then the tests, benchmarks, sanitizers, real-window and web tools.
game=(cmake ninja-build g++ pkg-config libsdl2-dev zlib1g-dev libenet-dev libboost-dev libssl-dev)
tools=(googletest libgtest-dev libgmock-dev libwebsockets-dev
       libbenchmark-dev sox xvfb xdotool imagemagick x11-utils openbox desktop-file-utils clang libclang-rt-14-dev clang-format haproxy openssl nftables iproute2
       emscripten node-acorn nodejs python3 chromium chromium-sandbox opus-tools time appstream librsvg2-bin man-db
       build-essential debhelper lintian curl)
# The browser build: emscripten, and a host compiler for the resource generator.
web=(cmake ninja-build g++ emscripten node-acorn nodejs python3 opus-tools)

case "${1:-}" in
  --game) packages=("${game[@]}") ;;
  --web) packages=("${web[@]}") ;;
  *) packages=("${game[@]}" "${tools[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Another install running at the same moment (a second build, the package
# manager's own timer) holds the lock for a while: wait for it rather than fail.
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -qq
$sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >&2
