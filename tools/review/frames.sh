#!/usr/bin/env bash
# Plays the review scripts in tools/review/frames/ through the replay driver and writes every picture
# they take as PNG, with the contact sheet of every bitmap at 3x beside them:
#   tools/review/frames.sh [BUILD_DIR] [OUT_DIR]      (defaults: build, build/review/frames)
# The scripts land on every kind of square, take every form, win and lose a duel, shield a player,
# open a full item menu, win a game and show every help page and the selection (from its very first
# frame); they show two destination markers, a shielded Star blinking on the panel and the board, and
# four tokens on one square.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build}" && pwd)"
out="${2:-$build/review/frames}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
replay="$build/tools/replay/tumblewick-replay"
for script in "$here"/frames/*.txt; do
  name="$(basename "$script" .txt)"
  # Seeds as the kept replays they were copied from use.
  seed=1
  (cd "$out" && "$replay" --no-audio --seed "$seed" "$script" >"$name.trace.json") || {
    echo "frames.sh: $name failed" >&2
    exit 1
  }
done
for bmp in "$out"/*.bmp; do
  convert "$bmp" "${bmp%.bmp}.png" && rm "$bmp"
done
mkdir -p "$out/sheet"
"$build/tools/contact_sheet/contact_sheet" "$out/sheet" 3 >"$out/sheet/list.txt" 2>&1 || true
echo "$(ls "$out"/*.png | wc -l) frames and the contact sheet in $out"
