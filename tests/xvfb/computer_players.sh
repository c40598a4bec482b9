#!/usr/bin/env bash
# One person and three computer players in a real window: C in the selection
# gives the seats to the computer; the person's keys work on the person's turn
# and are ignored on the computers'; the computers play on their own; Escape
# ends the game in the middle of a computer's turn.
game="$1"      # the test build of the game, whose dice come from a tape
replay="$2"    # the headless replay driver
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT

(cd "$work" && "$replay" "$here/computer_players.txt" >/dev/null) || fail "the replay did not run"
for bmp in "$work"/*.bmp; do convert "$bmp" "${bmp%.bmp}.png"; done
# Seat 2's turn arrow, beside its panel's name.
convert "$work/seat2.png" -crop 23x24+135+192 +repage "$work/arrow2.png"
start_xvfb
"$game" >"$work/out.txt" 2>&1 &
pid=$!
win=$(wait_for_window Tumblewick) || fail "no window named Tumblewick"
# A slow start (the sanitized build) names the window before it is mapped,
# and a window not yet mapped cannot take the focus.
for _ in $(seq 1 200); do
  xwininfo -id "$win" 2>/dev/null | grep -q 'Map State: IsViewable' && break
  sleep 0.05
done

# expect SHOT NAME...: within a minute or so the screen settles on one of the
# headless pictures (a round of four players takes some 40 s of frames).
expect() {
  local shot="$1"; shift
  local name d best
  for _ in $(seq 1 250); do
    import -window root "$work/$shot.png"
    best=""
    for name in "$@"; do
      d=$(differing_pixels "$work/$shot.png" "$work/$name.png")
      [ "$d" = 0 ] && return 0
      best="$best $name:$d"
    done
    sleep 0.2
  done
  cp "$work/$shot.png" "/tmp/tumblewick_$shot.png" 2>/dev/null || true
  fail "$shot differs from the headless frames ($best pixels); screenshot kept in /tmp/tumblewick_$shot.png"
}

# wait_seat2: until seat 2's turn arrow is up.
wait_seat2() {
  for _ in $(seq 1 300); do
    import -window root "$work/now.png"
    convert "$work/now.png" -crop 23x24+135+192 +repage "$work/now_arrow.png"
    [ "$(differing_pixels "$work/now_arrow.png" "$work/arrow2.png")" = 0 ] && return 0
    sleep 0.1
  done
  fail "seat 2's turn never came"
}

press() { xdotool windowfocus --sync "$win" key --delay 120 "$@"; }

expect screen_select select
press space Right c Right c Right c
expect screen_ready ready_a ready_b ready_c ready_d
press space
expect screen_rolled rolled_a rolled_b rolled_c rolled_d
press space
expect screen_again again_a again_b again_c again_d
# Round two. Seat 2 rolls a double in form 4 and takes the second square
# offered; a Space from the keyboard on its turn would have rolled for it or
# taken the first. The person's keys change nothing there: the computers end
# exactly where they end without them.
press space
sleep 0.5
press space
wait_seat2
press space Left Right shift space Right space space
expect screen_final final_a final_b final_c final_d

# The person's turn again; then Escape in the middle of a computer's.
press space
sleep 0.5
press space
wait_seat2
xdotool windowfocus --sync "$win" key Escape
for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Escape did not end the game"; }
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || fail "exit status $status"
echo "a person and three computer players: every rest matched the headless frames"
