#!/usr/bin/env bash
# Two real windows meet in a room of a relay on loopback: the host opens it
# with --relay and prints the code, the joiner types the code alone with the
# relay in its settings file. Both windows come up in the room; one Escape on
# the host asks, the second ends the game on both.
game="$1"
relay="$2/relay/tumblewick-relay"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
HOST_PID=""
JOIN_PID=""
RELAY_PID=""
cleanup() {
  [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null
  [ -n "$JOIN_PID" ] && kill "$JOIN_PID" 2>/dev/null
  [ -n "$RELAY_PID" ] && kill "$RELAY_PID" 2>/dev/null
  kill "${WM_A:-}" "${XVFB_A:-}" "${WM_B:-}" "${XVFB_B:-}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$relay" --bind 127.0.0.1 --port 0 --metrics-port 0 --port-file "$work/relay.port" 2>"$work/relay.err" &
RELAY_PID=$!
for _ in $(seq 1 100); do [ -s "$work/relay.port" ] && break; sleep 0.05; done
read -r relay_port _ <"$work/relay.port" || fail "the relay did not start: $(cat "$work/relay.err")"
at="127.0.0.1:$relay_port"

start_xvfb || fail "no first screen"
SCREEN_A=$DISPLAY; XVFB_A=$XVFB_PID; WM_A=$WM_PID
start_xvfb || fail "no second screen"
SCREEN_B=$DISPLAY; XVFB_B=$XVFB_PID; WM_B=$WM_PID

mkdir -p "$work/a" "$work/b/tumblewick"
printf 'relay = %s\n' "$at" >"$work/b/tumblewick/settings.ini"

DISPLAY=$SCREEN_A XDG_CONFIG_HOME="$work/a" XDG_STATE_HOME="$work/a" "$game" --host --relay "$at" \
  >"$work/host.out" 2>"$work/host.err" &
HOST_PID=$!
for _ in $(seq 1 100); do grep -q '^Hosting' "$work/host.out" && break; sleep 0.05; done
line=$(head -n 1 "$work/host.out")
[[ "$line" =~ ^Hosting\ room\ ([A-Z0-9]{6})\ on\ the\ relay\ (.*)$ ]] || fail "the host said '$line'"
code=${BASH_REMATCH[1]}
grep -q -- "--join $code --relay $at" "$work/host.out" || fail "no command for friends: $(cat "$work/host.out")"
grep -q "$code" "$work/relay.err" && fail "the relay's log shows the code"

# The code alone: the relay comes from the settings file.
DISPLAY=$SCREEN_B XDG_CONFIG_HOME="$work/b" XDG_STATE_HOME="$work/b" "$game" --join "$code" \
  >"$work/join.out" 2>"$work/join.err" &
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
WIN_A=$(window_on "$SCREEN_A" "^Tumblewick - hosting room $code on the relay - machines 1,2") ||
  fail "the host's caption does not show the room and both machines"
window_on "$SCREEN_B" "^Tumblewick - machine 2 in room $code" >/dev/null ||
  fail "no joiner window: $(cat "$work/join.err")"
press_a() { DISPLAY=$SCREEN_A xdotool windowfocus --sync "$WIN_A" key --delay 150 "$@"; }

press_a Escape
sleep 0.5
kill -0 "$HOST_PID" 2>/dev/null || fail "one Escape ended the host's room"
press_a Escape
for _ in $(seq 1 300); do kill -0 "$HOST_PID" 2>/dev/null || break; sleep 0.05; done
kill -0 "$HOST_PID" 2>/dev/null && fail "two Escapes did not end the host"
status=0; wait "$HOST_PID" || status=$?; HOST_PID=""
[ "$status" = 0 ] || fail "host exit status $status"
for _ in $(seq 1 100); do grep -q "host has ended the game" "$work/join.err" && break; sleep 0.05; done
grep -q "host has ended the game" "$work/join.err" || fail "the joiner was not told: $(cat "$work/join.err")"
for _ in $(seq 1 40); do
  kill -0 "$JOIN_PID" 2>/dev/null || break
  DISPLAY=$SCREEN_B xdotool key Return 2>/dev/null || true
  sleep 0.25
done
kill -0 "$JOIN_PID" 2>/dev/null && fail "the joiner hangs after the host left"
status=0; wait "$JOIN_PID" || status=$?; JOIN_PID=""
[ "$status" = 0 ] || fail "joiner exit status $status"
echo "host and joiner met in a relay room by its code alone; the host asked before it ended the game"
