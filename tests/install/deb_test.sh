#!/usr/bin/env bash
# The Debian package builds from a copy of the source as a packager would
# (dpkg-buildpackage), lintian has nothing to say of it at any level, and what
# it holds is the game in Debian's layout: stripped with its symbols in the
# debug package, and hardened.
#   deb_test.sh SOURCE
set -euo pipefail
source_dir="$1"
for tool in dpkg-buildpackage dh lintian readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "deb test skipped: no $tool (scripts/setup.sh installs it)"
    exit 0
  fi
done
# What the play command installs to build the game is what the package builds with
# (the compiler comes with build-essential): a library added to one alone breaks the other.
game=$(sed -n 's/^game=(\(.*\))$/\1/p' "$source_dir/scripts/setup.sh")
[ -n "$game" ] || { echo "FAIL: no game=(...) list in scripts/setup.sh" >&2; exit 1; }
depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$source_dir/debian/control")
for p in $game; do
  [ "$p" = g++ ] && continue
  grep -qE "(: |^ +)$p( |,|$)" <<<"$depends" || { echo "FAIL: $p, which the game needs, is not in debian/control's Build-Depends" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The tree a packager unpacks: the sources, no build folders.
tree="$work/tumblewick-1.0"
mkdir "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -co --exclude-standard -z | tar --null -cf - -T -) | tar -xf - -C "$tree"
else
  tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$tree"
fi
(cd "$tree" && dpkg-buildpackage -us -uc -b -j4 >"$work/build.log" 2>&1) || {
  tail -40 "$work/build.log" >&2
  fail "dpkg-buildpackage"
}
deb=$(ls "$work"/tumblewick_*.deb)
dbg=$(ls "$work"/tumblewick-dbgsym_*.deb)

# Every level lintian knows, the pedantic and experimental ones too.
if ! out=$(lintian --fail-on error,warning,info,pedantic,experimental --display-level '>=pedantic' -E \
             "$work"/tumblewick_*.changes 2>&1); then
  fail "lintian: $out"
fi
tags=$(grep -E '^[EWIPX]: ' <<<"$out" || true)
[ -z "$tags" ] || fail "lintian: $tags"

dpkg-deb -x "$deb" "$work/root"
game="$work/root/usr/games/tumblewick"
[ -x "$game" ] || fail "the package has no /usr/games/tumblewick"
[ ! -e "$work/root/usr/bin" ] || fail "the package also has a /usr/bin"
"$game" --version | grep -qx 'tumblewick 1.0' || fail "the packaged game has no --version"
# Read whole before grep -q, which would stop the reader with a broken pipe under pipefail.
sections=$(readelf -S "$game")
grep -q '\.debug_info' <<<"$sections" && fail "the packaged game keeps its debug information"
grep -q '\.symtab' <<<"$sections" && fail "the packaged game keeps its symbol table"
# The symbols went to the debug package, found by the game's build id.
id=$(readelf -n "$game" | awk '/Build ID/ { print $3 }')
dpkg-deb -c "$dbg" >"$work/dbg.list"
grep -q "usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" "$work/dbg.list" ||
  fail "the debug package has no symbols for build id $id"
# Debian's hardening flags reached the link (lintian judges the fortified calls): read-only
# relocations bound at start, position independent.
readelf -d "$game" >"$work/dynamic"
grep -q 'BIND_NOW' "$work/dynamic" || fail "the game is not linked with -z now"
readelf -lh "$game" >"$work/headers"
grep -q 'GNU_RELRO' "$work/headers" || fail "the game is not linked with -z relro"
grep -q 'DYN (Position-Independent' "$work/headers" || fail "the game is not position independent"
for f in usr/share/applications/org.example.tumblewick.desktop usr/share/metainfo/org.example.tumblewick.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/org.example.tumblewick.svg usr/share/icons/hicolor/48x48/apps/org.example.tumblewick.png \
         usr/share/man/man6/tumblewick.6.gz usr/share/doc/tumblewick/copyright; do
  [ -s "$work/root/$f" ] || fail "the package has no $f"
done
echo "deb test passed: $(basename "$deb"), lintian clean"
