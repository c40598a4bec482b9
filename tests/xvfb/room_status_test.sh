#!/usr/bin/env bash
# In full screen on 1024 x 768 the picture takes the middle 640 x 480: a
# host's status (its caption) shows in the band above it, and the picture is
# the same as a game's of its own; a game of its own draws nothing there.
game="$1"
build="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'kill ${pid:-} 2>/dev/null || true; stop_xvfb; rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY
start_xvfb 24 1024x768

# shot NAME: the band above the picture and the picture's still board
# (below the selection, which moves), once the first frames are up.
shot() {
  local colours=0
  for _ in $(seq 1 50); do
    import -window root "$work/$1.png" 2>/dev/null || true
    colours=$(convert "$work/$1.png" -crop 480x136+352+488 +repage -format '%k' info: 2>/dev/null || echo 0)
    [ "$colours" -gt 30 ] && break
    sleep 0.2
  done
  [ "$colours" -gt 30 ] || fail "$1: the board does not show"
  sleep 0.5
  import -window root "$work/$1.png"
  convert "$work/$1.png" -crop 1024x144+0+0 +repage "$work/$1-band.png"
  convert "$work/$1.png" -crop 480x136+352+488 +repage "$work/$1-board.png"
}

"$game" >/dev/null 2>&1 &
pid=$!
wait_for_window Tumblewick >/dev/null || fail "no window named Tumblewick"
shot alone
kill "$pid"; wait "$pid" || true
[ "$(convert "$work/alone-band.png" -format '%k' info:)" = 1 ] || fail "a game of its own draws above its picture"

"$game" --host --port 0 >"$work/host.txt" 2>&1 &
pid=$!
win=$(wait_for_window 'Tumblewick - .*') || fail "no host window"
shot host
xprop -id "$win" WM_NAME | grep -q 'room code' || fail "the caption lost the room: $(xprop -id "$win" WM_NAME)"
[ "$(convert "$work/host-band.png" -format '%k' info:)" -gt 1 ] || fail "the host's status does not show above the picture"
[ "$(differing_pixels "$work/host-board.png" "$work/alone-board.png")" = 0 ] ||
  fail "the host's picture differs from a game's of its own"
echo "room status test passed"
