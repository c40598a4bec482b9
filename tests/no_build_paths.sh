#!/usr/bin/env bash
# The program carries no path of the machine it was built on: sources are
# named from the top of the tree, in the failure report and the debug
# information alike. Arguments: the program, then the folders it must not name.
set -euo pipefail
program="$1"
shift
[ -f "$program" ] || { echo "FAIL: no program at $program" >&2; exit 1; }
text=$(strings -a "$program")
grep -q 'control/winmain\.cpp' <<<"$text" || { echo "FAIL: no relative source name in $program" >&2; exit 1; }
for folder in "$@"; do
  found=$(grep -F -c -- "$folder" <<<"$text" || true)
  if [ "$found" != 0 ]; then
    echo "FAIL: $found strings in $program name $folder, such as:" >&2
    grep -F -m 3 -- "$folder" <<<"$text" >&2
    exit 1
  fi
done
echo "no build path in $program"
