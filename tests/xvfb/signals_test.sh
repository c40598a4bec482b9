#!/usr/bin/env bash
# SIGTERM and SIGINT end the game with 0 at every moment: during start-up on
# an X server that takes the connection and never answers (where the game
# waits in the display library), and while it runs under a real X server.
game="$1"
build="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'kill "${MUTE_PID:-}" 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY

# ends_on SIGNAL PID WHAT: the process is gone within 5 s of the signal, with 0.
ends_on() {
  kill -"$1" "$2"
  for _ in $(seq 1 50); do
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$2" 2>/dev/null; then
    kill -9 "$2"
    fail "SIG$1 did not end the game $3"
  fi
  local status=0
  wait "$2" || status=$?
  [ "$status" = 0 ] || fail "exit status $status after SIG$1 $3"
}

mute="$build/tests/tw_mute_x_server"
[ -x "$mute" ] || fail "no mute X server at $mute"
"$mute" 60 >"$work/mute.txt" &
MUTE_PID=$!
for _ in $(seq 1 100); do
  [ -s "$work/mute.txt" ] && break
  sleep 0.05
done
display=$(head -n 1 "$work/mute.txt")
[ -n "$display" ] || fail "the mute X server did not start"

for signal in TERM INT; do
  before=$(grep -c client "$work/mute.txt" || true)
  DISPLAY=":$display" "$game" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 200); do
    [ "$(grep -c client "$work/mute.txt" || true)" -gt "$before" ] && break
    sleep 0.05
  done
  [ "$(grep -c client "$work/mute.txt" || true)" -gt "$before" ] || fail "the game never reached the X server"
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "the game did not wait for the X server"
  ends_on "$signal" "$pid" "during start-up"
done

start_xvfb
for signal in TERM INT; do
  "$game" >/dev/null 2>&1 &
  pid=$!
  wait_for_window Tumblewick >/dev/null || fail "no window named Tumblewick"
  sleep 1
  ends_on "$signal" "$pid" "while it runs"
done
echo "signals test passed"
