#!/usr/bin/env bash
# A close that comes behind a flood of Tabs is honoured: 4,000 Tabs typed as
# fast as X takes them, the close box a second later, and the game ends with
# 0 within 15 s, having dropped the keys past its bound (the sanitized build,
# about twice as slow at a Tab, within 45 s). The close goes to the window
# itself: where the focus lies after such a flood is the window manager's affair.
game="$1"
build="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT
deadline=15000
grep -q '^TW_SANITIZE:STRING=..*' "$build/CMakeCache.txt" 2>/dev/null && deadline=45000
start_xvfb

"$game" 2>"$work/err.txt" &
pid=$!
win=$(wait_for_window Tumblewick) || fail "no window named Tumblewick"
wait_viewable "$win" || fail "the window never came up"
sleep 1
xdotool windowfocus --sync "$win" || fail "the window took no focus"
xdotool key --delay 0 $(printf 'Tab %.0s' $(seq 4000))
sleep 1
"$build/tests/tw_x_send" close "$win" || fail "the close could not be sent"
start=$(date +%s%N)
for _ in $(seq 1 $((deadline / 100 + 150))); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
took=$(( ($(date +%s%N) - start) / 1000000 ))
if kill -0 "$pid" 2>/dev/null; then
  kill -9 "$pid"
  fail "the game still ran $((deadline / 1000 + 15)) s after the close"
fi
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || fail "exit status $status"
[ "$took" -le "$deadline" ] || fail "the close was honoured only after $took ms"
grep -q 'keys came faster than the game could take them' "$work/err.txt" || fail "no key was dropped: $(cat "$work/err.txt")"
echo "closed $took ms after the close box; $(grep -o '[0-9]* keys came' "$work/err.txt")"
