#!/usr/bin/env bash
# Tab twice from full screen ends in full screen: the focus the game's own
# show brings is no focus the user gave. Two Tabs 100 ms apart, five times,
# then a burst of 200 Tabs; and a focus the user gives (away to another
# window and back) still brings the game back in a window.
game="$1"
build="$2"
send="$build/tests/tw_x_send"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'kill "${OTHER_PID:-}" "${pid:-}" 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb

mode() { if xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; then echo full; else echo window; fi; }
# The game's processor time in clock ticks: it stays put while the game waits
# for keys, and climbs while a burst of Tabs is still being worked off.
busy() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# settles_in MODE WHAT: within 60 s the game shows MODE and keeps it for 2 s
# with every key worked off. A starved window manager can show one state
# steadily while the game is still switching, so the window's state alone
# would judge a burst over too soon.
settles_in() {
  local steady=0 from
  for _ in $(seq 1 600); do
    if [ "$(mode)" = "$1" ]; then steady=$((steady + 1)); else steady=0; fi
    [ "$steady" -eq 1 ] && from=$(busy)
    if [ "$steady" -ge 20 ]; then
      [ $(($(busy) - from)) -le 2 ] && return 0
      steady=0
    fi
    sleep 0.1
  done
  fail "$2 ends in $(mode), not $1"
}

"$game" >/dev/null 2>&1 &
pid=$!
win=$(wait_for_window Tumblewick) || fail "no window named Tumblewick"
wait_viewable "$win" || fail "the window never came up"
settles_in full "the start"
xdotool windowfocus --sync "$win" || fail "the window took no focus"

# Keys go to the window itself: one typed while the window is between hidden
# and shown again would go to whatever X gave the focus meanwhile.
for round in 1 2 3 4 5; do
  "$send" tab "$win" 2 100 || fail "the Tabs could not be sent"
  settles_in full "double Tab $round"
done

"$send" tab "$win" 200 || fail "the Tabs could not be sent"
settles_in full "a burst of 200 Tabs"

# The user goes to another window and comes back.
xmessage -name other "another program" &
OTHER_PID=$!
other=$(wait_for_window other) || fail "no other window"
for _ in $(seq 1 50); do
  xdotool windowfocus --sync "$other" 2>/dev/null || true
  [ "$(xdotool getwindowfocus)" != "$win" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowfocus)" != "$win" ] || fail "the focus did not leave the game"
sleep 0.5
xdotool windowfocus --sync "$win" || fail "the game took no focus back"
settles_in window "the user's focus switch"
kill -0 "$pid" || fail "the game ended"
echo "double Tab test passed"
