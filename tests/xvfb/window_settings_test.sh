#!/usr/bin/env bash
# The settings file in a real window: on a 1920 x 1080 screen Tab's window is
# 1280 x 960 (the largest whole multiple of 640 x 480 that fits), the game
# left in a window starts in one next time, a start that changes nothing
# writes nothing, M mutes and is kept, and a bad value costs one line.
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT
settings="$XDG_CONFIG_HOME/tumblewick/settings.ini"

numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 200); do
  n=$(tr -dc '0-9' <"$numfile")
  [ -n "$n" ] && break
  sleep 0.05
done
rm -f "$numfile"
[ -n "$n" ] || fail "no Xvfb"
export DISPLAY=":$n"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
start_window_manager

# size WINDOW: the window's inside, WIDTHxHEIGHT.
size() { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
start() {
  SDL_AUDIODRIVER=dummy "$game" >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
  win=$(wait_for_window Tumblewick) || fail "no window named Tumblewick"
}
finish() {
  xdotool windowfocus --sync "$win" key Escape
  for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Escape did not end the game"; }
  wait "$pid" || fail "the game exited with $?"
}
# until_size WANT: the window manager takes a moment to follow.
until_size() {
  for _ in $(seq 1 60); do
    [ "$(size "$win")" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the window is $(size "$win"), not $1"
}

start
sleep 0.5
[ ! -e "$settings" ] || fail "a start in full screen wrote the settings"
xdotool windowfocus --sync "$win" key Tab
until_size 1280x960
xdotool windowfocus --sync "$win" key m
for _ in $(seq 1 50); do grep -q '^mute = yes' "$settings" 2>/dev/null && break; sleep 0.1; done
grep -q '^mute = yes' "$settings" || fail "M did not keep the mute: $(cat "$settings" 2>&1)"
finish
grep -q '^display = window' "$settings" || fail "the window was not remembered: $(cat "$settings")"
grep -q '^window_size = auto' "$settings" || fail "the fitting size is not kept as auto: $(cat "$settings")"

# Next time: a window at once, the same size, and nothing written.
before=$(stat -c %Y.%i "$settings")
start
until_size 1280x960
finish
[ "$(stat -c %Y.%i "$settings")" = "$before" ] || fail "a start that changed nothing wrote the settings"

# A bad value: one line, and the game starts as ever.
sed -i 's/^volume = .*/volume = loud/' "$settings"
start
finish
[ "$(grep -c 'volume=loud' "$work/err.txt")" = 1 ] || fail "the bad volume was not named once: $(cat "$work/err.txt")"
echo "the window's size and display, mute and a bad value all as the settings say"
