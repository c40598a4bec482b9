#!/usr/bin/env bash
# Honest rooms beside strangers throwing garbage, slow handshakes, guessed
# codes, oversized, malformed and flooding messages and a crowd of idle
# sockets at one relay on loopback: the relay lives, the honest rooms lose
# nothing, every idle socket is let go, and the guesser is logged once
# without a code.
#   attack_test.sh RELAY LOAD
set -euo pipefail
relay="$1"
load="$2"
work="$(mktemp -d)"
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)"
# Three thousand idle sockets where the descriptor limit allows, fewer where not.
idle=3000
if [ "$(ulimit -n)" != unlimited ] && [ "$(ulimit -n)" -lt 8000 ]; then idle=$(($(ulimit -n) / 3)); fi

"$relay" --bind 127.0.0.1 --port 0 --metrics-port 0 --port-file "$work/ports" --handshake-timeout 2000 \
  2>"$work/log" &
pid=$!
for _ in $(seq 100); do [ -f "$work/ports" ] && break; sleep 0.05; done
read -r port metrics <"$work/ports"
out="$("$load" --relay 127.0.0.1:"$port" --rooms 20 --seconds 6 --threads 2 --attack --idle "$idle" --relay-pid "$pid")" || {
  echo "$out"
  echo "attack: the honest rooms were hurt" >&2
  exit 1
}
echo "$out"
kill -0 "$pid" || { echo "attack: the relay died" >&2; exit 1; }
counts="$(echo "$out" | sed -n 's/.*idle sockets held \([0-9]*\) (closed by the relay \([0-9]*\)).*/\1 \2/p')"
read -r held closed <<<"$counts"
if [ "$held" -lt "$idle" ] || [ "$closed" != "$held" ]; then
  echo "attack: $held idle sockets held, $closed of them let go by the relay" >&2
  exit 1
fi
refused="$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen("http://127.0.0.1:%s/metrics" % sys.argv[1], timeout=5).read().decode())' "$metrics")"
echo "$refused" | grep -E '^tumblewick_relay_(drops|refusals|closed)_total' | grep -v ' 0$'
for cause in 'refusals_total{cause="too_many_tries"}' 'refusals_total{cause="address_handshakes"}' 'closed_total{cause="flooding"}' \
             'closed_total{cause="malformed"}' 'closed_total{cause="oversized"}'; do
  if ! echo "$refused" | grep -q "^tumblewick_relay_$cause [1-9]"; then
    echo "attack: nothing counted as $cause" >&2
    exit 1
  fi
done
# One line for the guesser, and no room code anywhere in the log.
[ "$(grep -c 'room codes that are not open' "$work/log")" = 1 ]
if grep -Eq '[A-HJ-NP-Z2-9]{6}' <(grep -v '^tumblewick-relay: listening' "$work/log" | sed -E 's/#[0-9]+//g; s/(by|address) [0-9a-f]{6}//g'); then
  echo "attack: something like a room code is in the log:" >&2
  grep -E '[A-HJ-NP-Z2-9]{6}' "$work/log" | head -3 >&2
  exit 1
fi
# SIGTERM: the relay says so, closes what is left and exits 0.
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
if [ "$status" != 0 ] || ! tail -1 "$work/log" | grep -q '^tumblewick-relay: stopped$'; then
  echo "attack: after SIGTERM the relay exited $status, its log ending: $(tail -1 "$work/log")" >&2
  exit 1
fi
echo "attack: ok"
