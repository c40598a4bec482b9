#!/usr/bin/env bash
# The game's boxes lie inside the screen they appear on, centred, their text
# wrapped (the start-up box on a 640 x 480 screen, a long one over a window
# on 1024 x 768, each with and without a window manager); and a box goes with
# the game: SIGTERM, SIGINT or kill -9 leave no box process behind, and a
# joiner showing the host's goodbye ends on SIGTERM as at any other time.
game="$1"
build="$2"
probe="$build/tests/tw_box_probe"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'kill ${pid:-} ${host:-} ${join:-} 2>/dev/null || true; stop_xvfb; rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY
[ -x "$probe" ] || fail "no box probe at $probe"

long="The machines no longer agree at frame 1234; the game cannot go on. Each machine has written its replay script and trace: /home/someone/.local/state/tumblewick/tumblewick-desync-machine2.replay.txt and .trace.txt."

# box_line: the xwininfo line of the box on the screen, if one is up.
box_line() { xwininfo -root -tree 2>/dev/null | grep '"tumblewick-box"' | head -n 1 || true; }
wait_box() {
  local line
  for _ in $(seq 1 100); do
    line=$(box_line)
    [ -n "$line" ] && xwininfo -id "$(awk '{print $1}' <<<"$line")" 2>/dev/null | grep -q IsViewable && {
      echo "$line"
      return 0
    }
    sleep 0.1
  done
  return 1
}
# box_inside WHAT SCREENW SCREENH: the box is on screen whole, and as far
# from the left edge as from the right (a window manager's frame aside).
box_inside() {
  local line id geometry w h x y
  line=$(wait_box) || fail "$1: no box on the screen"
  id=$(awk '{print $1}' <<<"$line")
  sleep 0.3
  geometry=$(xwininfo -id "$id")
  w=$(awk '/^  Width:/ {print $2}' <<<"$geometry")
  h=$(awk '/^  Height:/ {print $2}' <<<"$geometry")
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
  y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$2" ] && [ $((y + h)) -le "$3" ] ||
    fail "$1: the box is ${w}x${h} at $x,$y on a $2 x $3 screen"
  local left=$x right=$(($2 - x - w))
  [ $((left - right)) -le 24 ] && [ $((right - left)) -le 24 ] ||
    fail "$1: the box is not centred (${left} px left of it, ${right} px right)"
  echo "$1: ${w}x${h} at $x,$y on $2 x $3"
  BOX_ID=$id
  BOX_LINE=$(box_line)
}
# close_box: Return on the box, and it is gone before anything looks further
# (the next box may come up under the same window number).
close_box() {
  xdotool key --window "$BOX_ID" Return 2>/dev/null || true
  for _ in $(seq 1 100); do
    [ "$(box_line)" != "$BOX_LINE" ] && return 0
    sleep 0.05
  done
  fail "the box did not close on Return"
}
ends_by_itself() {
  for _ in $(seq 1 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}

# Between screens: the test's own config and state folders stay.
stop_server() {
  kill "${WM_PID:-}" "${XVFB_PID:-}" 2>/dev/null || true
  wait "${WM_PID:-}" "${XVFB_PID:-}" 2>/dev/null || true
  WM_PID= XVFB_PID=
}

for manager in with without; do
  if [ "$manager" = without ]; then export TW_NO_WINDOW_MANAGER=1; fi

  # The game's own start-up box, where the screen has no way to draw.
  start_xvfb 8
  "$game" >"$work/out.txt" 2>&1 &
  pid=$!
  box_inside "start-up box, $manager a window manager" 640 480
  close_box
  box_inside "start-up report, $manager a window manager" 640 480
  close_box
  ends_by_itself "$pid" || fail "the game did not end once its boxes were closed"
  stop_server

  start_xvfb 24 1024x768
  TW_BOX_OVER_WINDOW=1 TW_BOX_TEXT="$long" "$probe" >/dev/null 2>&1 &
  pid=$!
  box_inside "long box over a window, $manager a window manager" 1024 768
  close_box
  ends_by_itself "$pid" || fail "the probe did not end once its box was closed"
  stop_server
done
unset TW_NO_WINDOW_MANAGER

# The box goes with the game, however the game is ended.
start_xvfb
for signal in TERM INT KILL; do
  TW_BOX_OVER_WINDOW=1 TW_BOX_TEXT="ended by SIG$signal" "$probe" >/dev/null 2>&1 &
  pid=$!
  wait_box >/dev/null || fail "SIG$signal: no box"
  boxes=$(pgrep -P "$pid" | tr '\n' ' ')
  [ -n "$boxes" ] || fail "SIG$signal: the box has no process of its own"
  kill -"$signal" "$pid"
  ends_by_itself "$pid" || fail "SIG$signal did not end the game showing a box"
  status=0; { wait "$pid"; } 2>/dev/null || status=$?
  [ "$signal" = KILL ] || [ "$status" = 0 ] || fail "exit status $status after SIG$signal"
  for _ in $(seq 1 40); do
    alive=""
    for b in $boxes; do kill -0 "$b" 2>/dev/null && alive="$alive $b"; done
    [ -z "$alive" ] && [ -z "$(box_line)" ] && break
    sleep 0.05
  done
  [ -z "$alive" ] || fail "SIG$signal left the box's process behind:$alive"
  [ -z "$(box_line)" ] || fail "SIG$signal left the box on the screen"
done

# A joiner showing the host's goodbye: SIGTERM ends it, box and all.
"$game" --host --port 0 >"$work/host.txt" 2>&1 &
host=$!
for _ in $(seq 1 100); do grep -q 'room code' "$work/host.txt" && break; sleep 0.1; done
port=$(grep -o 'Hosting on port [0-9]*' "$work/host.txt" | awk '{print $4}')
code=$(grep -o 'room code [A-Z0-9]*' "$work/host.txt" | awk '{print $3}')
[ -n "$port" ] && [ -n "$code" ] || fail "the host did not start: $(cat "$work/host.txt")"
"$game" --join "127.0.0.1:$port" --code "$code" >"$work/join.txt" 2>&1 &
join=$!
for _ in $(seq 1 100); do grep -q 'joined' "$work/join.txt" && break; sleep 0.1; done
grep -q joined "$work/join.txt" || fail "the joiner did not join: $(cat "$work/join.txt")"
kill -TERM "$host"
wait_box >/dev/null || fail "the joiner shows no box once the host has gone: $(cat "$work/join.txt")"
boxes=$(pgrep -P "$join" | tr '\n' ' ')
kill -TERM "$join"
ends_by_itself "$join" || fail "SIGTERM did not end a joiner showing a box"
status=0; wait "$join" || status=$?
[ "$status" = 0 ] || fail "exit status $status of the joiner after SIGTERM"
for b in $boxes; do
  for _ in $(seq 1 40); do kill -0 "$b" 2>/dev/null || break; sleep 0.05; done
  ! kill -0 "$b" 2>/dev/null || fail "the joiner's box process $b outlived it"
done
echo "boxes test passed"
