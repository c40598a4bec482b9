# Shared by the real-window tests: a private Xvfb of 640 x 480 with a window
# manager, so that full screen shows the game one to one.
set -euo pipefail

# In the sanitized build the real window brings in the X, GL and D-Bus client
# libraries, which keep a few blocks to the end of the process (some from
# drivers already unloaded, so no suppression can name them). Leaks are
# checked in every headless test, which runs all of the game's own code.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The game keeps its settings in the XDG config folder: each test has a fresh
# one of its own, so a player's settings never steer a test, nor a test them.
TW_TEST_CONFIG=$(mktemp -d)
export XDG_CONFIG_HOME="$TW_TEST_CONFIG"

# The games these tests play are journalled in a folder of their own, never
# among the tester's own games; stop_xvfb removes it.
if [ -z "${TW_TEST_STATE:-}" ]; then
  TW_TEST_STATE="$(mktemp -d)"
  export XDG_STATE_HOME="$TW_TEST_STATE"
fi

# start_xvfb [DEPTH] [SIZE]: 24-bit colour and 640x480 unless told; a bare
# server, with no window manager, when TW_NO_WINDOW_MANAGER is set.
start_xvfb() {
  local numfile n depth="${1:-24}" size="${2:-640x480}"
  # Xvfb picks a free display itself and writes its number, so runs that
  # share a machine never take the same one.
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 200); do
    n=$(tr -dc '0-9' <"$numfile")
    if [ -n "$n" ]; then
      rm -f "$numfile"
      export DISPLAY=":${n}"
      if xdpyinfo >/dev/null 2>&1; then
        start_window_manager
        return 0
      fi
      break
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$numfile"
  kill "$XVFB_PID" 2>/dev/null || true
  echo "no Xvfb display could be started" >&2
  return 1
}

# Full screen is the window manager's business, as on a player's desktop.
start_window_manager() {
  local tries
  [ -n "${TW_NO_WINDOW_MANAGER:-}" ] && return 0
  for tries in 1 2 3; do
    openbox --sm-disable >/dev/null 2>&1 &
    WM_PID=$!
    # A loaded machine can take a while; a manager that died is started again.
    for _ in $(seq 1 200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$WM_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$WM_PID" 2>/dev/null || true
  done
  echo "the window manager did not come up" >&2
  return 1
}

# blink_phases PREFIX: shots of this display's screen a tenth of a second
# apart until ten in a row show nothing new (at most eighty), each new picture
# kept as PREFIX1.png, PREFIX2.png, ...; prints how many were kept. The board
# at rest still blinks, and a loaded machine draws its phases slowly, so a
# fixed few shots can miss one.
blink_phases() {
  local i=0 kept=0 quiet=0 sig seen=" "
  while [ "$i" -lt 80 ] && [ "$quiet" -lt 10 ]; do
    i=$((i + 1))
    import -window root "$1.shot.png"
    sig=$(identify -format '%#' "$1.shot.png")
    case "$seen" in
      *" $sig "*) quiet=$((quiet + 1)) ;;
      *) seen="$seen$sig "; quiet=0; kept=$((kept + 1)); mv "$1.shot.png" "$1$kept.png" ;;
    esac
    sleep 0.1
  done
  rm -f "$1.shot.png"
  echo "$kept"
}

stop_xvfb() {
  [ -n "${TW_TEST_STATE:-}" ] && rm -rf "$TW_TEST_STATE"
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${TW_TEST_CONFIG:-}" ] && rm -rf "$TW_TEST_CONFIG" || true
}

# wait_for_window NAME: prints the id of the first window with that exact name.
wait_for_window() {
  local id
  for _ in $(seq 1 200); do
    # Only a window that is up on the screen: the game may create and drop a
    # first one while its display comes up.
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable'; then
      echo "$id"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# wait_viewable WINDOW: a slow start names the window before it is mapped,
# and a window not yet mapped cannot take the focus.
wait_viewable() {
  local info
  for _ in $(seq 1 200); do
    info=$(xwininfo -id "$1" 2>/dev/null || true)
    grep -q 'Map State: IsViewable' <<<"$info" && return 0
    sleep 0.05
  done
  return 1
}

# differing_pixels A B: how many pixels differ between two pictures of one
# size; pictures that cannot be compared count as wholly different.
differing_pixels() {
  local out
  # compare would search a smaller picture inside a larger one: sizes first.
  if [ "$(identify -format '%wx%h' "$1")" != "$(identify -format '%wx%h' "$2")" ]; then
    echo 999999
    return
  fi
  out=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  if [[ "$out" =~ ^[0-9]+$ ]]; then echo "$out"; else echo 999999; fi
}

fail() { echo "FAIL: $*" >&2; exit 1; }
