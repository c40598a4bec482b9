#!/usr/bin/env bash
# A start-up that fails ends with status 1 after its boxes, whatever failed:
# no display, a display that is not there, a screen with no way to draw, the
# same for a host and a joiner. A host with no screen never says it hosts,
# and keeps no port open while its boxes are up.
game="$1"
build="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'kill ${pid:-} 2>/dev/null || true; stop_xvfb; rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY
# The boxes' text has a curly quote: one character to grep only in a UTF-8 locale,
# which a fresh system's user may not have set.
export LC_ALL=C.UTF-8

object="DirectX Error: Couldn.t create DirectX object."
mode="DirectX Error: The required display mode is             not available on this system."
report="DXTrace: File: control/winmain.cpp"
port=$((20000 + $$ % 20000))

# name | DISPLAY | arguments | the box that must be said
cases=(
  "no display||-|$object"
  "a display that is not there|:9876|-|$object"
  "a host with no display||--host --port $port|$object"
  "a joiner with no display||--join 127.0.0.1:$port --code ABCDEF|$object"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name display arguments box <<<"$row"
  [ "$arguments" = - ] && arguments=""
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY ${display:+DISPLAY=$display} timeout 30 "$game" $arguments >"$work/out.txt" 2>&1 || status=$?
  [ "$status" = 1 ] || fail "$name: exit status $status: $(cat "$work/out.txt")"
  grep -q "^$box" "$work/out.txt" || fail "$name: no box: $(cat "$work/out.txt")"
  grep -q "^$report" "$work/out.txt" || fail "$name: no report: $(cat "$work/out.txt")"
  ! grep -q 'Hosting on port\|nobody answers' "$work/out.txt" || fail "$name: went on to the network: $(cat "$work/out.txt")"
  echo "$name: status 1"
done

# A screen the game cannot draw on: the boxes are up for the user to read,
# and the host's port is not open behind them.
start_xvfb 8
"$game" --host --port "$port" >"$work/out.txt" 2>&1 &
pid=$!
for box in "DirectX Error" DXTrace; do
  id=""
  for _ in $(seq 1 100); do
    id=$(xwininfo -root -tree 2>/dev/null | grep "\"$box\": (\"tumblewick-box\"" | awk '{print $1}' | head -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "8 bits, host: no $box box: $(cat "$work/out.txt")"
  ! ss -Hlun "sport = :$port" | grep -q . || fail "8 bits, host: port $port is open behind the $box box"
  xdotool key --window "$id" Return 2>/dev/null || true
  for _ in $(seq 1 100); do
    xwininfo -root -tree 2>/dev/null | grep -q "\"$box\": (\"tumblewick-box\"" || break
    sleep 0.05
  done
done
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "8 bits, host: the game did not end after its boxes"
status=0; wait "$pid" || status=$?
[ "$status" = 1 ] || fail "8 bits, host: exit status $status"
grep -q "^$mode" "$work/out.txt" || fail "8 bits, host: no display-mode box: $(cat "$work/out.txt")"
! grep -q 'Hosting on port' "$work/out.txt" || fail "8 bits, host: said it hosts: $(cat "$work/out.txt")"
echo "a host on a screen it cannot draw on: status 1, no port opened"
echo "start-up status test passed"
