#!/usr/bin/env bash
# Screens of fewer colours: on a 16-bit X display the game plays as on any
# other (the board shows, Escape ends it with 0); on an 8-bit one, where SDL
# has no way to draw, the set-up step shows its display-mode box rather than
# a black window without a word.
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'kill "${pid:-}" 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT

start_xvfb 16
"$game" >"$work/out16.txt" 2>&1 &
pid=$!
win=$(wait_for_window Tumblewick) || fail "16 bits: no window named Tumblewick"
colours=0
for _ in $(seq 1 50); do
  import -window root "$work/shot16.png" 2>/dev/null || true
  colours=$(convert "$work/shot16.png" -crop 480x480+160+0 +repage -format '%k' info: 2>/dev/null || echo 0)
  [ "$colours" -gt 30 ] && break
  sleep 0.2
done
[ "$colours" -gt 30 ] || fail "16 bits: the board does not show ($colours colours on screen)"
! grep -q 'DirectX Error' "$work/out16.txt" || fail "16 bits: $(cat "$work/out16.txt")"
xdotool windowfocus --sync "$win" key Escape 2>/dev/null || xdotool key Escape
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "16 bits: Escape did not end the game"
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || fail "16 bits: exit status $status"
stop_xvfb

start_xvfb 8
"$game" >"$work/out8.txt" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  grep -q 'DirectX Error' "$work/out8.txt" && break
  sleep 0.1
done
grep -q 'DirectX Error: The required display mode is *not available on this system' "$work/out8.txt" ||
  fail "8 bits: no display-mode box: $(cat "$work/out8.txt")"
shown=0
for _ in $(seq 1 100); do
  tree=$(xwininfo -root -tree 2>/dev/null || true)
  grep -q '"DirectX Error"' <<<"$tree" && { shown=1; break; }
  sleep 0.1
done
[ "$shown" = 1 ] || fail "8 bits: the box is not on screen"
echo "display depth test passed"
