#!/usr/bin/env bash
# A network host killed mid-game, in real windows: `tumblewick --resume` opens
# its room again on the same port with the same code, the joiner's same
# --join command takes its seat back by its kept secret, both screens show
# the game where it was, and it plays on. The joiner's own journal, resumed
# alone, says to rejoin instead.
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
HOST_PID=""
JOIN_PID=""
cleanup() {
  local status=$?
  set +e
  [ -n "$HOST_PID" ] && kill -9 "$HOST_PID" 2>/dev/null
  [ -n "$JOIN_PID" ] && kill -9 "$JOIN_PID" 2>/dev/null
  kill "${WM_A:-}" "${XVFB_A:-}" "${WM_B:-}" "${XVFB_B:-}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work" "$TW_TEST_CONFIG" "$TW_TEST_STATE"
  exit "$status"
}
trap cleanup EXIT

start_xvfb || fail "no first screen"
SCREEN_A=$DISPLAY; XVFB_A=$XVFB_PID; WM_A=$WM_PID
start_xvfb || fail "no second screen"
SCREEN_B=$DISPLAY; XVFB_B=$XVFB_PID; WM_B=$WM_PID

# Two machines: each its own state folder, as on two computers.
host_start() {
  DISPLAY=$SCREEN_A XDG_STATE_HOME="$work/host" "$game" "$@" >"$work/host.out" 2>"$work/host.err" &
  HOST_PID=$!
  for _ in $(seq 1 200); do grep -q '^Hosting' "$work/host.out" && break; sleep 0.05; done
}
join_start() {
  DISPLAY=$SCREEN_B XDG_STATE_HOME="$work/join" "$game" --join "127.0.0.1:$port" --code "$code" \
    >"$work/join.out" 2>"$work/join.err" &
  JOIN_PID=$!
}
# window_on SCREEN PATTERN: a window on the screen, never the hidden one of
# the same name a starting game makes to look for a display, nor a window
# not yet mapped (which takes no focus).
window_on() {
  local id
  for _ in $(seq 1 200); do
    id=$(DISPLAY=$1 xdotool search --onlyvisible --name "$2" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
press_a() { DISPLAY=$SCREEN_A xdotool windowfocus --sync "$WIN_A" key --delay 150 "$@"; }
press_b() { DISPLAY=$SCREEN_B xdotool windowfocus --sync "$WIN_B" key --delay 150 "$@"; }
# same_screens NAME: within ten seconds both screens show one picture (a few
# shots of each: the machines are a frame or two apart, the board blinks).
same_screens() {
  local name="$1" i j d best=999999
  for _ in $(seq 1 10); do
    for i in 1 2 3 4; do
      DISPLAY=$SCREEN_A import -window root "$work/$name-a$i.png"
      DISPLAY=$SCREEN_B import -window root "$work/$name-b$i.png"
      sleep 0.1
    done
    for i in 1 2 3 4; do
      for j in 1 2 3 4; do
        d=$(differing_pixels "$work/$name-a$i.png" "$work/$name-b$j.png")
        [ "$d" = 0 ] && { cp "$work/$name-a$i.png" "$work/$name.png"; return 0; }
        [ "$d" -lt "$best" ] && best=$d
      done
    done
  done
  fail "$name: the screens differ ($best pixels at best)"
}
# shown_before NAME OLD: one of NAME's shots is one of OLD's phases.
shown_before() {
  local i old
  for i in 1 2 3 4; do
    for old in "$work/$2"-p*.png; do
      [ "$(differing_pixels "$work/$1-a$i.png" "$old")" = 0 ] && return 0
    done
  done
  return 1
}

host_start --host --port 0
line=$(head -n 1 "$work/host.out")
[[ "$line" =~ ^Hosting\ on\ port\ ([0-9]+),\ room\ code\ ([A-Z0-9]{6})$ ]] || fail "the host said '$line'"
port=${BASH_REMATCH[1]}
code=${BASH_REMATCH[2]}
join_start
WIN_A=$(window_on "$SCREEN_A" "^Tumblewick - hosting on port $port, room code $code - machines 1,2") ||
  fail "the joiner never came in"
WIN_B=$(window_on "$SCREEN_B" "^Tumblewick - machine 2 in room $code") || fail "no joiner window"
same_screens start
press_a space        # seat 1: the host's
same_screens pick1
press_b Right space  # seat 2: the joiner's
same_screens pick2
press_a space        # a repeat ends the selection: two players
same_screens board
press_a space        # the host rolls
same_screens rolled
press_a space        # and moves
sleep 3
same_screens moved
DISPLAY=$SCREEN_A blink_phases "$work/moved-p" >/dev/null

# Both die without a word: a power cut in the room.
kill -9 "$HOST_PID" "$JOIN_PID"
wait "$HOST_PID" "$JOIN_PID" 2>/dev/null || true
HOST_PID=""; JOIN_PID=""

# The joiner's journal is not a game of its own: resumed alone, it says how to rejoin.
DISPLAY=$SCREEN_B XDG_STATE_HOME="$work/join" "$game" --resume >"$work/alone.txt" 2>&1 &
JOIN_PID=$!
WIN_B=$(window_on "$SCREEN_B" "^Tumblewick") || fail "no window for the joiner's --resume: $(cat "$work/alone.txt")"
press_b Escape
wait "$JOIN_PID" || true
JOIN_PID=""
grep -q "this machine joined that network room.*the same --join command again" "$work/alone.txt" ||
  fail "the joiner's --resume said: $(cat "$work/alone.txt")"

host_start --resume
[ "$(head -n 1 "$work/host.out")" = "Hosting on port $port, room code $code" ] ||
  fail "the resumed host said '$(head -n 1 "$work/host.out")': $(cat "$work/host.err")"
grep -q "room $code is open again" "$work/host.err" || fail "the resumed host said: $(cat "$work/host.err")"
join_start
WIN_A=$(window_on "$SCREEN_A" "^Tumblewick - hosting on port $port, room code $code - machines 1,2") ||
  fail "the joiner never came back: $(cat "$work/join.err")"
WIN_B=$(window_on "$SCREEN_B" "^Tumblewick - machine 2 in room $code") || fail "the joiner came back as another machine: $(DISPLAY=$SCREEN_B xdotool search --name Tumblewick getwindowname %@ 2>&1; cat "$work/join.err" "$work/host.err")"
same_screens resumed
shown_before resumed moved || fail "the resumed room shows what it never showed before the kill"
DISPLAY=$SCREEN_A blink_phases "$work/resumed-p" >/dev/null
press_b space        # seat 2's turn: the joiner rolls, its seat its own again
# The roll shows a picture the board at rest never did (a slow machine takes a while).
rolled=0
for _ in $(seq 1 100); do
  DISPLAY=$SCREEN_A import -window root "$work/now.png"
  new=1
  for old in "$work/resumed"-p*.png; do
    [ "$(differing_pixels "$work/now.png" "$old")" = 0 ] && { new=0; break; }
  done
  [ "$new" = 1 ] && { rolled=1; break; }
  sleep 0.2
done
[ "$rolled" = 1 ] || fail "the joiner's roll moved nothing"
same_screens rolled2

press_a Escape
sleep 0.5
press_a Escape       # with a friend in, the second Escape ends the room
for _ in $(seq 1 300); do kill -0 "$HOST_PID" 2>/dev/null || break; sleep 0.05; done
kill -0 "$HOST_PID" 2>/dev/null && fail "Escape did not end the resumed host"
status=0; wait "$HOST_PID" || status=$?; HOST_PID=""
[ "$status" = 0 ] || fail "the resumed host's exit status $status"
# The joiner is told the host ended the game; its message box answers Return.
for _ in $(seq 1 40); do
  kill -0 "$JOIN_PID" 2>/dev/null || break
  DISPLAY=$SCREEN_B xdotool key Return 2>/dev/null || true
  sleep 0.25
done
kill -0 "$JOIN_PID" 2>/dev/null && fail "the joiner hangs after the resumed host ended the room"
status=0; wait "$JOIN_PID" || status=$?; JOIN_PID=""
[ "$status" = 0 ] || fail "the joiner's exit status $status"
echo "net resume test passed"
