#!/usr/bin/env bash
# Two real windows of one network game, each on its own screen: the host and a
# joiner, real keys to each with xdotool. After every move both screens show
# the same picture, and a key from the machine whose turn it is not moves nothing.
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
HOST_PID=""
JOIN_PID=""
cleanup() {
  [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null
  [ -n "$JOIN_PID" ] && kill "$JOIN_PID" 2>/dev/null
  [ -n "${LATE_PID:-}" ] && kill "$LATE_PID" 2>/dev/null
  DISPLAY=$SCREEN_A stop_xvfb_pair
  rm -rf "$work"
}
stop_xvfb_pair() {
  kill "${WM_A:-}" "${XVFB_A:-}" "${WM_B:-}" "${XVFB_B:-}" "${WM_C:-}" "${XVFB_C:-}" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

start_xvfb || fail "no first screen"
SCREEN_A=$DISPLAY; XVFB_A=$XVFB_PID; WM_A=$WM_PID
start_xvfb || fail "no second screen"
SCREEN_B=$DISPLAY; XVFB_B=$XVFB_PID; WM_B=$WM_PID

DISPLAY=$SCREEN_A "$game" --host --port 0 >"$work/host.out" 2>"$work/host.err" &
HOST_PID=$!
for _ in $(seq 1 100); do grep -q '^Hosting' "$work/host.out" && break; sleep 0.05; done
line=$(head -n 1 "$work/host.out")
[[ "$line" =~ ^Hosting\ on\ port\ ([0-9]+),\ room\ code\ ([A-Z0-9]{6})$ ]] || fail "the host said '$line'"
port=${BASH_REMATCH[1]}
code=${BASH_REMATCH[2]}

# A wrong code first: refused with one line, exit status 1, and the host goes on.
DISPLAY=$SCREEN_B "$game" --join "127.0.0.1:$port" --code AAAAAA >"$work/wrong.out" 2>&1 && fail "a wrong code got in"
grep -q "refused the room code" "$work/wrong.out" || fail "the wrong code was not refused: $(cat "$work/wrong.out")"
grep -q "AAAAAA\|$code" "$work/host.err" && fail "the host's log shows a code"

DISPLAY=$SCREEN_B "$game" --join "127.0.0.1:$port" --code "$code" >"$work/join.out" 2>"$work/join.err" &
JOIN_PID=$!

window_on() {  # window_on SCREEN PATTERN
  local id
  for _ in $(seq 1 200); do
    id=$(DISPLAY=$1 xdotool search --name "$2" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
WIN_A=$(window_on "$SCREEN_A" "^Tumblewick - hosting on port $port, room code $code - machines 1,2( - machine [0-9] picks)?$") ||
  fail "the host's caption does not show the port, the code and both machines"
WIN_B=$(window_on "$SCREEN_B" "^Tumblewick - machine 2 in room $code") || fail "no joiner window"

press_a() { DISPLAY=$SCREEN_A xdotool windowfocus --sync "$WIN_A" key --delay 150 "$@"; }
press_b() { DISPLAY=$SCREEN_B xdotool windowfocus --sync "$WIN_B" key --delay 150 "$@"; }

# same_screens NAME: within ten seconds both screens show one picture. The two
# machines are a frame or two apart, so a few shots of each are compared.
same_screens() {
  local name="$1" second="${2:-$SCREEN_B}" i j d best=999999
  for _ in $(seq 1 10); do
    for i in 1 2 3 4; do
      DISPLAY=$SCREEN_A import -window root "$work/$name-a$i.png"
      DISPLAY=$second import -window root "$work/$name-b$i.png"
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
  cp "$work/$name-a1.png" "/tmp/tumblewick_net_${name}_host.png" 2>/dev/null || true
  cp "$work/$name-b1.png" "/tmp/tumblewick_net_${name}_joiner.png" 2>/dev/null || true
  fail "$name: the screens differ ($best pixels at best); kept in /tmp/tumblewick_net_${name}_*.png"
}

same_screens start
press_b Right Right space   # not machine 2's pick yet: nothing moves
same_screens not_yours
[ "$(differing_pixels "$work/start.png" "$work/not_yours.png")" = 0 ] || fail "machine 2 moved the arrow out of turn"
press_a space               # seat 1: the host's
same_screens pick1
press_b Right space         # seat 2: the joiner's
same_screens pick2
press_a space               # a repeat ends the selection: two players
same_screens board
press_a space               # the host rolls for seat 1
same_screens rolled
press_a space               # and moves
sleep 3
same_screens moved
press_b space               # seat 2's turn: the joiner rolls
same_screens rolled2
press_b space
sleep 3
same_screens moved2

# A third machine joins late: it replays the game so far without pictures or
# pauses, then shows the same screen.
start_xvfb || fail "no third screen"
SCREEN_C=$DISPLAY; XVFB_C=$XVFB_PID; WM_C=$WM_PID
DISPLAY=$SCREEN_C "$game" --join "127.0.0.1:$port" --code "$code" >"$work/late.out" 2>"$work/late.err" &
LATE_PID=$!
window_on "$SCREEN_C" "^Tumblewick - machine 3 in room $code" >/dev/null || fail "no late joiner window"
same_screens late "$SCREEN_C"

press_a Escape              # with friends in, the host is asked first: the game goes on
sleep 0.5
kill -0 "$HOST_PID" 2>/dev/null || fail "one Escape ended the host's room"
grep -q "Escape again" "$work/host.err" || fail "the host was not asked: $(cat "$work/host.err")"
press_a Escape              # the second one: the game ends everywhere, with a message
for _ in $(seq 1 300); do kill -0 "$HOST_PID" 2>/dev/null || break; sleep 0.05; done
kill -0 "$HOST_PID" 2>/dev/null && fail "Escape did not end the host"
status=0; wait "$HOST_PID" || status=$?; HOST_PID=""
[ "$status" = 0 ] || fail "host exit status $status"
for _ in $(seq 1 100); do grep -q "host has ended the game" "$work/join.err" && break; sleep 0.05; done
grep -q "host has ended the game" "$work/join.err" || fail "the joiner was not told: $(cat "$work/join.err")"
# Its message box answers Return.
for _ in $(seq 1 40); do
  kill -0 "$JOIN_PID" 2>/dev/null || break
  DISPLAY=$SCREEN_B xdotool key Return 2>/dev/null || true
  sleep 0.25
done
kill -0 "$JOIN_PID" 2>/dev/null && fail "the joiner hangs after the host left"
status=0; wait "$JOIN_PID" || status=$?; JOIN_PID=""
[ "$status" = 0 ] || fail "joiner exit status $status"
echo "two windows showed the same game after every move, a late third one too; out-of-turn keys moved nothing"
