#!/usr/bin/env bash
# A real window: a game played, killed with SIGKILL, and resumed shows
# exactly what it showed before the kill, then plays on; a plain start with
# that game waiting says how to resume it.
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"
start_xvfb

press() { xdotool windowfocus --sync "$win" key --delay 150 "$@"; }

"$game" >"$work/first.txt" 2>&1 &
pid=$!
win=$(wait_for_window Tumblewick) || fail "no window named Tumblewick"
wait_viewable "$win"
# step KEY: the key, pressed again (at most three times) until the screen
# answers, so a key sent while the window was still coming up is not lost.
step() {
  import -window root "$work/step.png"
  for _ in 1 2 3; do
    press "$1"
    for _ in $(seq 1 25); do
      import -window root "$work/now.png"
      [ "$(differing_pixels "$work/now.png" "$work/step.png")" != 0 ] && { sleep 0.5; return 0; }
      sleep 0.2
    done
  done
  fail "the game did not answer $1"
}
sleep 1
step space   # the first pick
step space   # the same again: one player
step space   # roll
# Go, pressed again while the dice still roll (a loaded machine is slow to
# show them), until the journal says the move and the turn are over.
done=0
for _ in 1 2 3 4 5; do
  press space
  for _ in $(seq 1 40); do
    "$game" --list 2>/dev/null | grep -q "1 player, 1 turn, " && { done=1; break; }
    sleep 0.5
  done
  [ "$done" = 1 ] && break
done
[ "$done" = 1 ] || fail "the move never ended: $("$game" --list)"
sleep 1
last=$(blink_phases "$work/before")
kill -9 "$pid"
wait "$pid" 2>/dev/null || true

"$game" --list >"$work/list.txt" || fail "--list failed"
grep -q "1 player, 1 turn, .*unfinished" "$work/list.txt" || fail "--list says: $(cat "$work/list.txt")"

"$game" --resume >"$work/resumed.txt" 2>&1 &
pid=$!
win=$(wait_for_window Tumblewick) || fail "no window after --resume: $(cat "$work/resumed.txt")"
wait_viewable "$win"
sleep 1
blink_phases "$work/after" >/dev/null
for a in "$work"/after*.png; do
  same=0
  for b in "$work"/before*.png; do
    [ "$(differing_pixels "$a" "$b")" = 0 ] && { same=1; break; }
  done
  if [ "$same" = 0 ]; then
    cp "$a" /tmp/tumblewick_resumed.png; cp "$work/before$last.png" /tmp/tumblewick_before_kill.png
    fail "the resumed game shows what the game never showed ($(differing_pixels "$a" "$work/before$last.png") pixels from the last shot before the kill; /tmp/tumblewick_resumed.png, /tmp/tumblewick_before_kill.png)"
  fi
done
# It plays on: a roll changes the picture.
press space
sleep 1
import -window root "$work/rolled.png"
[ "$(differing_pixels "$work/rolled.png" "$work/after8.png")" != 0 ] || fail "a key after the resume changed nothing"
press Escape
for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the resumed game ended with status $status"

# Left unfinished again, so a plain start says so, in one line, and starts anew.
"$game" >"$work/plain.txt" 2>&1 &
pid=$!
win=$(wait_for_window Tumblewick) || fail "no window on a plain start"
press Escape
wait "$pid" || true
[ "$(grep -c 'tumblewick --resume' "$work/plain.txt")" = 1 ] || fail "a plain start said: $(cat "$work/plain.txt")"
# A journal that is not one, or not whole: one line each, and the game starts.
journal=$(ls "$work"/state/tumblewick/game-*.journal | head -n 1)
size=$(stat -c %s "$journal")
mkdir "$work/folder.journal"
printf 'not a journal of this game\n' >"$work/text.journal"
head -c $((size - 3)) "$journal" >"$work/cut.journal"
bad_start() {  # FILE WORDS
  "$game" --resume "$1" >"$work/bad.txt" 2>&1 &
  pid=$!
  win=$(wait_for_window Tumblewick) || fail "no window after --resume $1: $(cat "$work/bad.txt")"
  press Escape
  wait "$pid" || true
  [ "$(grep -c "$2" "$work/bad.txt")" = 1 ] || fail "--resume $1 said: $(cat "$work/bad.txt")"
  [ "$(wc -l <"$work/bad.txt")" = 1 ] || fail "--resume $1 said more than one line: $(cat "$work/bad.txt")"
}
bad_start "$work/folder.journal" "a folder, not a journal; a new game starts"
bad_start "$work/text.journal" "not a journal of this game; a new game starts"
bad_start "$work/missing.journal" "No such file or directory; a new game starts"
bad_start "$work/cut.journal" "a record cut short at byte .*; resuming from its last good record"
# A state folder that cannot be written (read-only, or a full disk): the game
# plays, and says once that it will not be kept. Each in a mount namespace of
# its own, so nothing outside the test is mounted.
unkept_start() {  # MOUNT-OPTIONS FILL WORDS
  mkdir -p "$work/mnt"
  unshare -m sh -c 'mount -t tmpfs -o "$1" tmpfs "$2" && { [ "$3" = 0 ] || head -c 64k /dev/zero >"$2/fill" 2>/dev/null; true; } &&
                    XDG_STATE_HOME="$2" exec "$4"' sh "$1" "$work/mnt" "$2" "$game" >"$work/unkept.txt" 2>&1 &
  pid=$!
  win=$(wait_for_window Tumblewick) || fail "no window with an unwritable state folder: $(cat "$work/unkept.txt")"
  press space
  press Escape
  wait "$pid" || fail "the game with an unwritable state folder ended badly: $(cat "$work/unkept.txt")"
  [ "$(grep -c "$3.*: this game will not be kept" "$work/unkept.txt")" = 1 ] &&
    [ "$(wc -l <"$work/unkept.txt")" = 1 ] || fail "with $1 the game said: $(cat "$work/unkept.txt")"
}
if unshare -m true 2>/dev/null; then
  unkept_start ro 0 "Read-only file system"
  unkept_start size=16k 1 "No space left on device"
else
  echo "no mount namespace here: the read-only and full state folders are not tried"
fi
# The display comes back as the game was left in it, whatever the settings
# file says since: Tab to a window, a pick, the kill, the file set back to
# full screen (as another game might), and the resumed game is in a window.
full_screen() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
rm -f "$work"/state/tumblewick/game-*.journal
"$game" >"$work/display.txt" 2>&1 &
pid=$!
win=$(wait_for_window Tumblewick) || fail "no window for the display's game"
wait_viewable "$win"
for _ in $(seq 1 50); do full_screen "$win" && break; sleep 0.1; done
full_screen "$win" || fail "the game did not start in full screen: $(xprop -id "$win" _NET_WM_STATE)"
press Tab
for _ in $(seq 1 50); do full_screen "$win" || break; sleep 0.1; done
full_screen "$win" && fail "Tab did not leave full screen"
kept=0
for _ in 1 2 3; do
  press space
  for _ in $(seq 1 20); do
    "$game" --list 2>/dev/null | grep -q "in the selection.*unfinished" && { kept=1; break; }
    sleep 0.25
  done
  [ "$kept" = 1 ] && break
done
[ "$kept" = 1 ] || fail "the pick was never kept: $("$game" --list)"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
sed -i 's/^display = .*/display = fullscreen/' "$XDG_CONFIG_HOME/tumblewick/settings.ini"
grep -q '^display = fullscreen' "$XDG_CONFIG_HOME/tumblewick/settings.ini" || fail "no settings file to change"
"$game" --resume >"$work/display.txt" 2>&1 &
pid=$!
win=$(wait_for_window Tumblewick) || fail "no window after --resume of the windowed game: $(cat "$work/display.txt")"
wait_viewable "$win"
sleep 1
full_screen "$win" && fail "the game left in a window came back in full screen"
press Escape
wait "$pid" || fail "the resumed windowed game ended with status $?"
echo "resume test passed"
