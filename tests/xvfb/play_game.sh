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

# The headless pictures, as PNG for compare.
for bmp in "$work"/*.bmp; do convert "$bmp" "${bmp%.bmp}.png"; done

# expect SHOT NAME...: within ten seconds the screen settles on one of the
# headless pictures; the game may take a few frames to catch up with a key.
expect() {
  local shot="$1"; shift
  local name d best
  for _ in $(seq 1 50); do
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

press() { xdotool windowfocus --sync "$win" key --delay 120 "$@"; }

expect screen_select select
press space space
expect screen_board board_a board_b
press space
expect screen_rolled rolled_a rolled_b
press space
expect screen_moved moved_a moved_b

xdotool key Escape
for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Escape did not end the game"; }
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || fail "exit status $status"
echo "one-player game matched the headless frames at every rest"
