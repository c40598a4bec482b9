#!/usr/bin/env bash
# Plays every review script twice, composing only what changed and composing
# every frame whole, and requires the same trace and the same pictures from
# `shot`, byte for byte.
#   shots_both_ways.sh REPLAY SCRIPTS_DIR
set -euo pipefail
replay=$1
scripts=$2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/changed" "$work/whole"
for script in "$scripts"/*.txt; do
  name="$(basename "$script" .txt)"
  (cd "$work/changed" && "$replay" --no-audio --seed 1 "$script" >"$name.trace")
  (cd "$work/whole" && "$replay" --no-audio --seed 1 --whole-frames "$script" >"$name.trace")
done
shots=$(find "$work/whole" -name '*.bmp' | wc -l)
if [ "$shots" -lt 1 ]; then
  echo "no pictures were taken" >&2
  exit 1
fi
if ! diff -r "$work/whole" "$work/changed" >&2; then
  echo "composing only what changed gave other traces or pictures than whole frames" >&2
  exit 1
fi
echo "$shots pictures and $(ls "$scripts"/*.txt | wc -l) traces the same both ways"
