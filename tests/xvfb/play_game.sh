#!/usr/bin/env bash
# A one-player game played with real keys in a real window: at every rest the
# screen must be exactly the headless back buffer of the same keys and dice.
game="$1"      # the test build of the game, whose dice come from a tape
replay="$2"    # the headless replay driver
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT

(cd "$work" && "$replay" "$here/one_player_game.txt" >/dev/null) || fail "the replay did not run"
start_xvfb
"$game" >"$work/out.txt" 2>&1 &
pid=$!
win=$(wait_for_window Tumblewick) || fail "no window named Tumblewick"
sleep 1

# matches SHOT NAME...: the screen equals one of the headless pictures.
matches() {
  local shot="$1"; shift
  local name best=""
  for name in "$@"; do
    convert "$work/$name.bmp" "$work/$name.png"
    local d
    d=$(differing_pixels "$work/$shot.png" "$work/$name.png")
    [ "$d" = 0 ] && return 0
    best="$best $name:$d"
  done
  cp "$work/$shot.png" "/tmp/tumblewick_$shot.png" 2>/dev/null || true
  fail "$shot differs from the headless frames ($best pixels); screenshot kept in /tmp/tumblewick_$shot.png"
}

step() {  # step NAME KEYS... : press the keys, let the game settle, take a shot
  local name="$1"; shift
  local wait="$1"; shift
  [ $# -gt 0 ] && xdotool windowfocus --sync "$win" key --delay 120 "$@"
  sleep "$wait"
  import -window root "$work/$name.png"
}

step screen_select 0.3
matches screen_select select
step screen_board 0.8 space space
matches screen_board board_a board_b
step screen_rolled 0.8 space
matches screen_rolled rolled_a rolled_b
step screen_moved 6 space
matches screen_moved moved_a moved_b

xdotool key Escape
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Escape did not end the game"; }
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || fail "exit status $status"
echo "one-player game matched the headless frames at every rest"
