#!/usr/bin/env bash
# Three relays behind HAProxy on loopback, with the proxy configuration from
# the tree: rooms through the proxy spread over all three, and a relay that
# dies takes only its own rooms with it. Whole games play through it too.
#   three_relays_test.sh RELAY LOAD PROBE [NETPLAY]
set -euo pipefail
relay="$1"
load="$2"
probe="$3"
netplay="${4:-}"
here="$(cd "$(dirname "$0")" && pwd)"
# Debian puts haproxy in /usr/sbin, which a user's PATH leaves out.
PATH="$PATH:/usr/sbin:/sbin"
if ! command -v haproxy >/dev/null; then
  echo "three_relays: SKIPPED, haproxy is not installed (bash scripts/setup.sh installs it)"
  exit 77
fi
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for n in 1 2 3; do
  # Rates opened wide: the headless games below play thousands of frames a second.
  "$relay" --bind 127.0.0.1 --port 0 --metrics-port 0 --trust-proxy --port-file "$work/ports$n" \
    --messages-per-second 1000000 --bytes-per-second 100000000 2>"$work/log$n" &
  pids+=($!)
done
for n in 1 2 3; do
  for _ in $(seq 100); do [ -f "$work/ports$n" ] && break; sleep 0.05; done
  read -r port metrics <"$work/ports$n"
  eval "port$n=$port metrics$n=$metrics"
done
front="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
sed -e "s/127.0.0.1:24600/127.0.0.1:$front/" -e "s/127.0.0.1:24680/127.0.0.1:$port1/" \
    -e "s/127.0.0.1:24690/127.0.0.1:$port2/" -e "s/127.0.0.1:24700/127.0.0.1:$port3/" \
    -e "s/maxconn 100000/maxconn 4000/" "$here/haproxy.cfg" >"$work/haproxy.cfg"
haproxy -db -f "$work/haproxy.cfg" >"$work/haproxy.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  (exec 3<>/dev/tcp/127.0.0.1/"$front") 2>/dev/null && break
  sleep 0.05
done

metric() {  # metric PORT NAME
  python3 - "$1" "$2" <<'PY'
import sys, urllib.request
text = urllib.request.urlopen("http://127.0.0.1:%s/metrics" % sys.argv[1], timeout=5).read().decode()
for line in text.splitlines():
    if line.split(" ")[0] == sys.argv[2]:
        print(line.split(" ")[1]); break
PY
}

# Rooms at the game's pace through the proxy: every message arrives, in order.
out="$("$load" --relay 127.0.0.1:"$front" --rooms 60 --seconds 3 --threads 2)"
echo "through the proxy: $out"
echo "$out" | grep -q '^ok$'
total=0
for n in 1 2 3; do
  m="metrics$n"
  opened="$(metric "${!m}" tumblewick_relay_rooms_opened_total)"
  echo "relay $n opened $opened rooms"
  if [ "$opened" -lt 5 ]; then
    echo "three_relays: relay $n had only $opened of 60 rooms: the proxy does not spread them" >&2
    exit 1
  fi
  total=$((total + opened))
done
if [ "$total" -ne 60 ]; then
  echo "three_relays: $total rooms opened on the relays for 60 played" >&2
  exit 1
fi

# Two machines through the client library the game uses, by code through the proxy.
"$probe" --relay 127.0.0.1:"$front" --code HAPRXY --open --send 20 --expect 20 >"$work/p1" &
p1=$!
sleep 0.2
"$probe" --relay 127.0.0.1:"$front" --code haprxy --join --send 20 --expect 20 >"$work/p2" || {
  cat "$work/p1" "$work/p2"; exit 1; }
wait "$p1" || { cat "$work/p1"; exit 1; }
echo "client library through the proxy: $(tr '\n' ' ' <"$work/p1") / $(tr '\n' ' ' <"$work/p2")"

# Whole games, machines in processes of their own, every trace the host's, through
# the proxy: the game tool starts "its relay" through a stand-in that names the proxy.
if [ -n "$netplay" ]; then
  cat >"$work/proxy-as-relay.sh" <<SH
#!/usr/bin/env bash
while [ \$# -gt 0 ]; do [ "\$1" = --port-file ] && echo "$front 0" >"\$2"; shift; done
trap 'exit 0' TERM
while :; do sleep 1; done
SH
  chmod +x "$work/proxy-as-relay.sh"
  before=0
  for n in 1 2 3; do m="metrics$n"; before=$((before + $(metric "${!m}" tumblewick_relay_rooms_opened_total))); done
  "$netplay" --machines 3 --games 3 --seed 81 --jobs 3 --through-relay --relay-exe "$work/proxy-as-relay.sh" \
    --timeout 45 | tail -1
  after=0
  for n in 1 2 3; do m="metrics$n"; after=$((after + $(metric "${!m}" tumblewick_relay_rooms_opened_total))); done
  if [ $((after - before)) -lt 3 ]; then
    echo "three_relays: the games opened $((after - before)) rooms on the relays, not 3" >&2
    exit 1
  fi
fi

# Relay 2 dies mid-game: its rooms, and only those, end as gone.
"$load" --relay 127.0.0.1:"$front" --rooms 60 --seconds 5 --threads 2 --seed 7 --allow-gone >"$work/kill.out" &
loadpid=$!
sleep 2.5
onTwo="$(metric "$metrics2" tumblewick_relay_rooms)"
kill -9 "${pids[1]}"
wait "$loadpid" || true
out="$(cat "$work/kill.out")"
echo "relay 2 killed with $onTwo rooms: $out"
gone="$(echo "$out" | sed -n 's/.*gone \([0-9]*\);.*/\1/p')"
up="$(echo "$out" | sed -n 's/.*up \([0-9]*\),.*/\1/p')"
if [ "$up" != 60 ] || [ "$gone" != "$onTwo" ] || [ "$onTwo" -lt 1 ]; then
  echo "three_relays: $gone rooms ended as gone, but relay 2 held $onTwo (of $up up)" >&2
  exit 1
fi
echo "$out" | grep -q 'out of order 0;'
echo "three_relays: ok"
