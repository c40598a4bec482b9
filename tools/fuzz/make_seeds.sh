#!/usr/bin/env bash
# The seed corpus of the fuzz target: every kept replay, and the first 1200
# frames (what one fuzz input may play) of simulated games of one to four
# players, with and without display switches, each as the bytes that play it.
#   make_seeds.sh BUILD_DIR OUT_DIR
set -euo pipefail
build="$1"
out="$2"
here="$(cd "$(dirname "$0")/../.." && pwd)"
scripts="$out.scripts"
rm -rf "$out" "$scripts"
mkdir -p "$scripts"
for players in 0 1 2 3 4; do
  for seed in 1 2 3; do
    for tab in "" --tab; do
      "$build/tools/sim/tumblewick-sim" --games 1 --players "$players" --seed "$seed" $tab --max-frames 1200 \
        --allow-unfinished --quiet --script-game 0 "$scripts/sim_p${players}_s${seed}${tab:+_tab}.txt"
    done
  done
done
cp "$here"/tests/replays/*.txt "$scripts/"
"$build/tools/fuzz/tumblewick-fuzz-run" --write-corpus "$out" "$scripts"
