#!/usr/bin/env bash
# Ending the game does not wait behind what was typed: a host with 200 Tabs
# queued ends on its close box, SIGTERM or SIGINT at once (before the 3 s
# grace that would cut its goodbye short) and its joiner hears the host's
# goodbye rather than losing the link. An Alt+F4 pressed while the window
# goes from full screen to a window is honoured; and a window destroyed
# under the game by another program is a close, with status 0 and no error.
game="$1"
build="$2"
send="$build/tests/tw_x_send"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'kill ${pid:-} ${join:-} 2>/dev/null || true; stop_xvfb; rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY
grace=2500
grep -q '^TW_SANITIZE:STRING=..*' "$build/CMakeCache.txt" 2>/dev/null && grace=2900
start_xvfb

# ended PID: whether the process ends within 5 s.
ended() {
  for _ in $(seq 1 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}

for how in close TERM INT; do
  "$game" --host --port 0 >"$work/host.txt" 2>&1 &
  pid=$!
  win=$(wait_for_window 'Tumblewick - .*') || fail "$how: no host window"
  wait_viewable "$win" || fail "$how: the host window never came up"
  port=$(grep -o 'Hosting on port [0-9]*' "$work/host.txt" | awk '{print $4}')
  code=$(grep -o 'room code [A-Z0-9]*' "$work/host.txt" | awk '{print $3}')
  # The joiner needs no screen of its own here.
  env -u DISPLAY SDL_VIDEODRIVER=dummy "$game" --join "127.0.0.1:$port" --code "$code" >"$work/join.txt" 2>&1 &
  join=$!
  for _ in $(seq 1 100); do grep -q joined "$work/join.txt" && break; sleep 0.1; done
  grep -q joined "$work/join.txt" || fail "$how: the joiner did not join: $(cat "$work/join.txt")"
  sleep 0.5
  "$send" tab "$win" 200 || fail "$how: the Tabs could not be sent"
  sleep 0.2
  start=$(date +%s%N)
  if [ "$how" = close ]; then "$send" close "$win"; else kill -"$how" "$pid"; fi
  ended "$pid" || fail "$how: the host still runs 5 s after"
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  status=0; wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "$how: host exit status $status"
  [ "$took" -lt "$grace" ] || fail "$how: the host ended only after $took ms, behind the Tabs"
  for _ in $(seq 1 200); do kill -0 "$join" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$join" 2>/dev/null && fail "$how: the joiner still runs 10 s after the host ended"
  wait "$join" || true
  ! grep -qi 'lost' "$work/join.txt" || fail "$how: the joiner lost the link: $(cat "$work/join.txt")"
  grep -qi 'host has ended' "$work/join.txt" || fail "$how: the joiner heard no goodbye: $(cat "$work/join.txt")"
  echo "$how behind 200 Tabs: the host ended after $took ms with its goodbye"
done

# Alt+F4 on the keyboard (the window manager's close) a little after a Tab
# took the game from full screen towards a window.
for delay in 0 0.01 0.02 0.04 0.06 0.1; do
  "$game" >/dev/null 2>&1 &
  pid=$!
  win=$(wait_for_window Tumblewick) || fail "no window named Tumblewick"
  wait_viewable "$win" || fail "the window never came up"
  sleep 1
  xdotool windowfocus --sync "$win" || fail "the window took no focus"
  "$send" tab "$win" 1 || fail "the Tab could not be sent"
  sleep "$delay"
  xdotool key alt+F4
  ended "$pid" || fail "an Alt+F4 $delay s after a Tab was lost"
  status=0; wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "exit status $status after Alt+F4"
done
echo "Alt+F4 during a switch to a window: honoured each time"

for mode in full window; do
  "$game" >/dev/null 2>"$work/err.txt" &
  pid=$!
  win=$(wait_for_window Tumblewick) || fail "no window named Tumblewick"
  wait_viewable "$win" || fail "the window never came up"
  sleep 1
  if [ "$mode" = window ]; then
    "$send" tab "$win" 1
    sleep 1
    win=$(wait_for_window Tumblewick) || fail "no window after the Tab"
  fi
  xdotool windowclose "$win" 2>/dev/null || fail "the window could not be destroyed"
  ended "$pid" || fail "$mode: the game still runs with its window destroyed"
  status=0; wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "$mode: exit status $status with the window destroyed: $(cat "$work/err.txt")"
  ! grep -q 'X Error' "$work/err.txt" || fail "$mode: $(cat "$work/err.txt")"
  echo "window destroyed under the game in $mode: status 0"
done
echo "end in a burst test passed"
