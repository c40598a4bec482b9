#!/usr/bin/env bash
# The relay serves the site installed beside it: `cmake --install` into a
# fresh prefix, the relay started from there without --web-root serves the
# installed index.html; with no site there it says so in one line and serves
# no page. All on loopback.
#   installed_site_test.sh BUILD-DIR CONFIGURED-SITE
set -euo pipefail
build=$1 configured=$2
work=$(mktemp -d)
relay_pid=
cleanup() {
  [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null && wait "$relay_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install: $(tail -5 "$work/install.log")"
relay=$prefix/bin/tumblewick-relay
site=$prefix/share/tumblewick/site
[ -x "$relay" ] || fail "no relay installed at $relay"
if [ -f "$configured/index.html" ]; then
  # The browser build was made: it is installed whole.
  for f in index.html tumblewick.js tumblewick.wasm pictures.pack.gz sw.js; do
    cmp -s "$configured/$f" "$site/$f" || fail "$f not installed as built"
  done
  [ ! -e "$site/page.stamp" ] || fail "the build's stamp was installed"
else
  # No browser build here: a stand-in site, so the relay's own finding is tested all the same.
  mkdir -p "$site"
  echo "<!doctype html><title>stand-in $RANDOM</title>" >"$site/index.html"
fi

# Starts the installed relay; sets port once its port file is written.
start() {
  rm -f "$work/port"
  "$relay" --bind 127.0.0.1 --port 0 --metrics-port 0 --port-file "$work/port" 2>"$work/relay.err" &
  relay_pid=$!
  for _ in $(seq 400); do
    [ -s "$work/port" ] && break
    kill -0 "$relay_pid" 2>/dev/null || fail "the relay exited: $(cat "$work/relay.err")"
    sleep 0.05
  done
  [ -s "$work/port" ] || fail "the relay wrote no port file"
  port=$(cut -d' ' -f1 "$work/port")
}
stop() {
  kill "$relay_pid"
  wait "$relay_pid" || true
  relay_pid=
}

start
curl -s --max-time 10 -o "$work/got.html" "http://127.0.0.1:$port/" || fail "no answer from the relay"
cmp -s "$work/got.html" "$site/index.html" || fail "the relay did not serve the installed index.html"
grep -q "serving the site in $(realpath "$site")" "$work/relay.err" || fail "no word of the site: $(cat "$work/relay.err")"
stop

# Nothing installed: one clear line, and a plain request is told to upgrade.
rm -rf "$site"
start
if grep -q "serving the site in" "$work/relay.err"; then
  # This machine has a site under the build's own prefix, the relay's second place to look.
  echo "without a site beside it the relay serves $(sed -n 's/.*serving the site in //p' "$work/relay.err"): not a missing site"
  stop
  exit 0
fi
status=$(curl -s --max-time 10 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/")
[ "$status" = 426 ] || fail "without a site the relay answered $status"
grep -q "no site installed (looked in .*share/tumblewick/site" "$work/relay.err" ||
  fail "no word of the missing site: $(cat "$work/relay.err")"
stop
echo "the installed relay serves the installed site, and says so when there is none"
