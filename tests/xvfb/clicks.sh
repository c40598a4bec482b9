#!/usr/bin/env bash
# Mouse clicks in a real window on a screen twice the picture's size: a
# character, a destination square, an item of the panel and the second of two
# destinations, each clicked where the full-screen picture shows it. At every
# rest the screen, halved, must be exactly the headless back buffer of the
# keys the clicks mean (tests/xvfb/clicks.txt).
game="$1"      # the test build of the game, its dice from tests/xvfb/click_tape.cpp
replay="$2"    # the headless replay driver
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT

(cd "$work" && "$replay" "$here/clicks.txt" >/dev/null) || fail "the replay did not run"
for bmp in "$work"/*.bmp; do convert "$bmp" "${bmp%.bmp}.png"; done

# A 1280 x 960 screen: full screen shows the picture at twice its size, so a
# click at (2x, 2y) is the picture's (x, y) only if the scaling is right.
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 200); do
  n=$(tr -dc '0-9' <"$numfile")
  [ -n "$n" ] && break
  sleep 0.05
done
rm -f "$numfile"
[ -n "$n" ] || fail "no Xvfb"
export DISPLAY=":$n"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
start_window_manager

SDL_AUDIODRIVER=dummy "$game" >"$work/out.txt" 2>&1 &
pid=$!
win=$(wait_for_window Tumblewick) || fail "no window named Tumblewick"

expect() {
  local shot="$1"; shift
  local name d best
  for _ in $(seq 1 50); do
    import -window root "$work/$shot-full.png"
    convert "$work/$shot-full.png" -sample 50% "$work/$shot.png"
    best=""
    for name in "$@"; do
      d=$(differing_pixels "$work/$shot.png" "$work/$name.png")
      [ "$d" = 0 ] && return 0
      best="$best $name:$d"
    done
    sleep 0.2
  done
  cp "$work/$shot-full.png" "/tmp/tumblewick_click_$shot.png" 2>/dev/null || true
  fail "$shot differs from the headless frames ($best pixels); screenshot kept in /tmp/tumblewick_click_$shot.png"
}
# click BUTTON X Y: at the picture's (X, Y), on the doubled screen.
click() { xdotool mousemove --sync $(($2 * 2 + 1)) $(($3 * 2 + 1)) click "$1"; }
press() { xdotool windowfocus --sync "$win" key --delay 120 "$@"; }

expect screen_select select
click 1 326 290          # the fourth figure
sleep 0.3
click 1 326 290          # the same again ends the selection with one player
expect screen_board board_a board_b
press space
expect screen_rolled rolled_a rolled_b
click 1 190 450          # square 10
expect screen_moved moved_a moved_b
click 1 8 160            # the item in the first place of the panel
expect screen_used used_a used_b
press space
expect screen_second second_a second_b
click 1 190 240          # square 15, the second destination offered
expect screen_end end_a end_b

xdotool key Escape
for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Escape did not end the game"; }
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || fail "exit status $status"
echo "clicks on a character, a square, an item and a second destination did what their keys do"
