#!/usr/bin/env bash
# The game's window comes up under a real X server with its caption, shows
# the board right of x 160, and Escape typed on the keyboard ends it with 0.
game="$1"
build="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb

"$game" >"$work/out.txt" 2>&1 &
pid=$!
win=$(wait_for_window Tumblewick) || fail "no window named Tumblewick"
xprop -id "$win" WM_CLASS | grep -q '"Tumblewick"' || fail "window class is $(xprop -id "$win" WM_CLASS)"

# Full screen, the game is the whole screen: above the selection prompt and
# below its arrow the board shows unchanged once the first frames are up.
board="$build/resources/generated/bitmap_113.bmp"
[ -f "$board" ] || fail "no board picture at $board"
convert "$board" -crop 480x140+0+0 +repage "$work/board_top.png"
convert "$board" -crop 480x136+0+344 +repage "$work/board_bottom.png"
shown=0
for _ in $(seq 1 50); do
  import -window root "$work/shot.png"
  convert "$work/shot.png" -crop 480x140+160+0 +repage "$work/top.png"
  convert "$work/shot.png" -crop 480x136+160+344 +repage "$work/bottom.png"
  d1=$(differing_pixels "$work/top.png" "$work/board_top.png")
  d2=$(differing_pixels "$work/bottom.png" "$work/board_bottom.png")
  if [ "$d1" = 0 ] && [ "$d2" = 0 ]; then shown=1; break; fi
  sleep 0.2
done
[ "$shown" = 1 ] || fail "the board differs on screen: $d1 and $d2 pixels"

xdotool windowfocus --sync "$win" key Escape 2>/dev/null || xdotool key Escape
for _ in $(seq 1 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  fail "Escape did not end the game"
fi
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || fail "exit status $status"
echo "window test passed"
