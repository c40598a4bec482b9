#!/usr/bin/env bash
# contact_sheet prints its usage for --help with status 0, refuses what it does not understand in
# one line with status 2, and makes no folder named after an option; a plain run writes the pictures
# and the icon's images.
set -euo pipefail
sheet="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
for args in "--help" "-h"; do
  "$sheet" $args >stdout 2>stderr || fail "'$args' exits $?"
  grep -q '^Usage: ' stdout || fail "'$args' prints no usage"
  [ ! -s stderr ] || fail "'$args' writes on standard error"
done
for args in "--scale=3" "" "out 0" "out x" "out 3 extra"; do
  set +e
  # shellcheck disable=SC2086
  "$sheet" $args >stdout 2>stderr
  rc=$?
  set -e
  [ "$rc" = 2 ] || fail "'$args' exits $rc"
  [ "$(wc -l <stderr)" = 1 ] || fail "'$args' does not say it in one line"
  [ ! -s stdout ] || fail "'$args' lists resources"
done
[ -z "$(ls -A | grep -v '^std')" ] || fail "a refused run left files: $(ls -A)"
"$sheet" out 2 >list
[ -s out/bitmap_113.png ] && [ -s out/bitmap_129_alpha.png ] && [ -s out/icon_16.png ] || fail "pictures missing"
[ "$(identify -format '%wx%h' out/bitmap_113.png)" = 960x960 ] || fail "scale 2 not applied"
grep -q '^wave 163 ' list || fail "sounds not listed"
echo "contact sheet usage test passed"
