#!/usr/bin/env bash
# cmake --install puts every file where a desktop and a packager look, from
# the full build and from a build of the game alone (as the play command
# makes it), and what it installs passes the checks distributions run.
#   install_test.sh BUILD SOURCE
set -euo pipefail
build="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
id=org.example.tumblewick

check_prefix() {
  local prefix="$1" bindir="$2"
  for f in "$bindir/tumblewick" share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
           share/man/man6/tumblewick.6 share/doc/tumblewick/copyright share/doc/tumblewick/LICENSE \
           share/icons/hicolor/scalable/apps/$id.svg; do
    [ -s "$prefix/$f" ] || fail "missing $f"
  done
  [ -x "$prefix/$bindir/tumblewick" ] || fail "the game is not executable"
  file "$prefix/$bindir/tumblewick" | grep -q ', stripped' || fail "the installed game is not stripped"
  "$prefix/$bindir/tumblewick" --version | grep -qx 'tumblewick 1.0' || fail "the installed game has no --version"
  for n in 16 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${n}x${n}/apps/$id.png"
    [ -s "$png" ] || fail "missing icon $n"
    size=$(identify -format '%wx%h' "$png") || fail "unreadable icon $n"
    [ "$size" = "${n}x${n}" ] || fail "icon $n is $size"
    # Packed, not stored: a flat-coloured icon squeezes to under half its raw n*n*4 bytes.
    bytes=$(stat -c %s "$png")
    [ "$bytes" -lt $((n * n * 2)) ] || fail "icon $n is $bytes bytes, not compressed"
  done
  # The 48 px icon drawn to scale: the SVG renders at that size without a scaler's blur of a smaller picture.
  if command -v rsvg-convert >/dev/null; then
    rsvg-convert -w 48 -h 48 "$prefix/share/icons/hicolor/scalable/apps/$id.svg" -o "$work/svg48.png" ||
      fail "the SVG icon does not render"
    [ "$(identify -format '%wx%h' "$work/svg48.png")" = 48x48 ] || fail "the SVG icon is not 48 px"
  fi
  local desktop="$prefix/share/applications/$id.desktop"
  grep -qx 'Exec=tumblewick' "$desktop" || fail "desktop entry does not start the game"
  grep -qx "Icon=$id" "$desktop" || fail "desktop entry names another icon"
  # The window's class is what ties the window to this entry.
  grep -qx 'StartupWMClass=Tumblewick' "$desktop" || fail "desktop entry names another window class"
  grep -qx 'Exec=tumblewick --resume' "$desktop" || fail "desktop entry has no action that resumes the last game"
  desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
  local meta="$prefix/share/metainfo/$id.metainfo.xml"
  # --no-net: the URLs are placeholders, and tests reach no network.
  out=$(appstreamcli validate --pedantic --no-net "$meta" 2>&1) || fail "appstreamcli: $out"
  # Pedantic: not even a note.
  issues=$(grep -E '^[EWIP]: ' <<<"$out" || true)
  [ -z "$issues" ] || fail "appstreamcli: $issues"
  grep -q '<project_license>MIT</project_license>' "$meta" || fail "metainfo licence"
  # Each screenshot is a frame the review scripts take, under the name they give it, so it can be published as is.
  shots=$(grep -o 'screenshots/[^<]*\.png' "$meta" | sed 's#screenshots/##; s#\.png$##')
  [ -n "$shots" ] || fail "the metainfo shows no screenshot"
  for shot in $shots; do
    grep -qx "shot $shot.bmp" "$source_dir"/tools/review/frames/*.txt ||
      fail "screenshot $shot.png is no frame tools/review/frames.sh takes"
  done
  # One version everywhere a packager looks.
  version=$("$prefix/$bindir/tumblewick" --version | awk '{ print $2 }')
  grep -o '<release version="[^"]*"' "$meta" | head -1 | grep -qF "\"$version\"" ||
    fail "the metainfo's newest release is not $version"
  head -1 "$source_dir/debian/changelog" | grep -qF "tumblewick ($version)" ||
    fail "debian/changelog's newest entry is not $version"
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$prefix/share/doc/tumblewick/copyright" || fail "copyright is not in the machine-readable format"
  # The manual page as lintian reads it: no groff warnings, and it tells of the options and files.
  local man="$prefix/share/man/man6/tumblewick.6"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man" 2>&1 >/dev/null) || true
  [ -z "$warnings" ] || fail "manual page warnings: $warnings"
  for word in -\\-host -\\-join -\\-resume -\\-version settings.ini 'EXIT STATUS'; do
    grep -qF -- "$word" "$man" || fail "the manual page says nothing of $word"
  done
  if grep -q 'no options' "$man"; then fail "the manual page still says the game takes no options"; fi
}

# The full build, in the usual layout and in Debian's layout for games.
cmake --install "$build" --prefix "$work/full" >/dev/null
check_prefix "$work/full" bin
# The 16 px icon is the one drawn for that size, not the 32 px one shrunk.
"$build/tools/contact_sheet/contact_sheet" "$work/sheet" 1 >/dev/null
diff16=$(compare -metric AE "$work/sheet/icon_16.png" "$work/full/share/icons/hicolor/16x16/apps/$id.png" null: 2>&1 || true)
[ "$diff16" = "0" ] || fail "the installed 16 px icon differs from the drawn one in $diff16 pixels"

cmake -S "$source_dir" -B "$work/games-build" -G Ninja -DBUILD_TESTING=OFF -DTW_INSTALL_GAMES=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The game alone, as the play command builds it; then the install needs nothing more.
cmake --build "$work/games-build" --target tumblewick >/dev/null
cmake --install "$work/games-build" --prefix "$work/games" >/dev/null
check_prefix "$work/games" games
[ ! -e "$work/games/bin" ] || fail "the games layout also has a bin folder"
echo "install test passed"
