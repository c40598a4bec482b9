#!/usr/bin/env bash
# cmake --install into a scratch prefix puts every file where a desktop looks.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/tumblewick share/applications/tumblewick.desktop \
         share/metainfo/io.github.tumblewick.Tumblewick.metainfo.xml share/man/man6/tumblewick.6; do
  [ -s "$prefix/$f" ] || fail "missing $f"
done
[ -x "$prefix/bin/tumblewick" ] || fail "the game is not executable"
for n in 16 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${n}x${n}/apps/tumblewick.png"
  [ -s "$png" ] || fail "missing icon $n"
  size=$(identify -format '%wx%h' "$png") || fail "unreadable icon $n"
  [ "$size" = "${n}x${n}" ] || fail "icon $n is $size"
  # Packed, not stored: a flat-coloured icon squeezes to under half its raw n*n*4 bytes.
  bytes=$(stat -c %s "$png")
  [ "$bytes" -lt $(( n * n * 2 )) ] || fail "icon $n is $bytes bytes, not compressed"
done
# The 16 px icon is the one drawn for that size, not the 32 px one shrunk.
sheet="$(mktemp -d)"
trap 'rm -rf "$prefix" "$sheet"' EXIT
"$build/tools/contact_sheet/contact_sheet" "$sheet" 1 >/dev/null
diff16=$(compare -metric AE "$sheet/icon_16.png" "$prefix/share/icons/hicolor/16x16/apps/tumblewick.png" null: 2>&1 || true)
[ "$diff16" = "0" ] || fail "the installed 16 px icon differs from the drawn one in $diff16 pixels"
desktop="$prefix/share/applications/tumblewick.desktop"
grep -qx 'Exec=tumblewick' "$desktop" || fail "desktop entry does not start the game"
grep -qx 'Icon=tumblewick' "$desktop" || fail "desktop entry names another icon"
# The window's class is what ties the window to this entry.
grep -qx 'StartupWMClass=Tumblewick' "$desktop" || fail "desktop entry names another window class"
grep -qx 'Exec=tumblewick --resume' "$desktop" || fail "desktop entry has no action that resumes the last game"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$prefix/share/metainfo/io.github.tumblewick.Tumblewick.metainfo.xml" >/dev/null
fi
grep -q 'resume' "$prefix/share/man/man6/tumblewick.6" || fail "the manual does not say how to resume a game"
echo "install test passed"
