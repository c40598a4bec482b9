#!/usr/bin/env bash
# Measures the sounds the way a listener hears the faults that matter, and draws their spectrograms:
#   tools/review/sounds.sh [BUILD_DIR] [OUT_DIR]      (defaults: build, build/review/sounds)
# - level of every looped piece in 0.5 s and 1 s windows across its loop point (the piece played
#   twice; t = 0 is where it starts again), in full and above 4 kHz, where a noise bed would show;
# - how much of the noise drums' energy lies above 10 and 16 kHz in 101 and 102;
# - level every 0.5 s through the item cue (158), which the game waits on to its end;
# - a spectrogram of every sound, OUT_DIR/spectrogram_ID.png.
set -euo pipefail
build="${1:-build}"
out="${2:-$build/review/sounds}"
waves="$build/resources/generated"
command -v sox >/dev/null || { echo "sounds.sh needs sox (scripts/setup.sh installs it)" >&2; exit 2; }
[ -f "$waves/wave_101.wav" ] || { echo "no generated waves in $waves: build first" >&2; exit 2; }
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# RMS level in dB of FILE from START for LENGTH seconds.
level() { sox "$1" -n trim "$2" "$3" stat 2>&1 | awk '/RMS     amp/ { printf "%6.1f", ($3 > 0 ? 20 * log($3) / log(10) : -120) }'; }

echo "Loop points: level in dB, 0.5 s windows from t (t = 0: the loop point); full band / above 4 kHz"
for id in $(seq 101 111); do
  f="$waves/wave_$id.wav"
  len=$(sox --i -D "$f")
  sox "$f" "$f" "$work/twice.wav"
  sox "$work/twice.wav" "$work/high.wav" sinc 4000
  line="$id"
  for t in -2 -1.5 -1 -0.5 0 0.5 1 1.5; do
    at=$(awk -v l="$len" -v t="$t" 'BEGIN { print l + t }')
    line="$line  $t:$(level "$work/twice.wav" "$at" 0.5)/$(level "$work/high.wav" "$at" 0.5)"
  done
  before=$(awk -v l="$len" 'BEGIN { print l - 1 }')
  line="$line  | 1 s before/after, above 4 kHz: $(level "$work/high.wav" "$before" 1) $(level "$work/high.wav" "$len" 1)"
  echo "$line"
done

echo
echo "Noise drums: level in dB of the whole piece, 4-10 kHz, above 10 kHz, above 16 kHz"
for id in 101 102; do
  f="$waves/wave_$id.wav"
  sox "$f" "$work/mid.wav" sinc 4000-10000
  sox "$f" "$work/top.wav" sinc 10000
  sox "$f" "$work/air.wav" sinc 16000
  echo "$id  $(level "$f" 0 -0) $(level "$work/mid.wav" 0 -0) $(level "$work/top.wav" 0 -0) $(level "$work/air.wav" 0 -0)"
done

echo
echo "Item cue 158: level in dB every 0.5 s"
line=""
for t in 0 0.5 1 1.5 2 2.5 3; do line="$line  $t:$(level "$waves/wave_158.wav" "$t" 0.5)"; done
echo "$line"

for f in "$waves"/wave_*.wav; do
  id=$(basename "$f" .wav | cut -d_ -f2)
  sox "$f" -n spectrogram -x 1200 -y 257 -t "sound $id" -o "$out/spectrogram_$id.png"
done
echo
echo "spectrograms in $out"
