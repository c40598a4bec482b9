#!/usr/bin/env bash
# Plays a segment over the lossy relay: tumblewick-netplay and its arguments.
# Over 10 % loss ENet now and then gives up on a joiner's link (its resends
# back off until its timeout runs out; a known limit in the README), so a
# segment that ended only by a lost link is played again, up to three times.
# A differing frame, a crash or anything else fails at once.
set -u
for try in 1 2 3; do
  out=$("$@" 2>&1)
  status=$?
  printf '%s\n' "$out"
  [ "$status" = 0 ] && exit 0
  if ! grep -q 'a machine did not end well' <<<"$out" || ! grep -q 'The link to the host is lost' <<<"$out"; then
    exit "$status"
  fi
  echo "try $try: ENet gave up on a link; the segment is played again"
done
exit 1
