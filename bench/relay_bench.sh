#!/usr/bin/env bash
# The relay under load and under attack, on loopback. The relay runs pinned
# to one core; the load generator on others. Rooms of four at the game's
# pace: every 75 ms the host sends the other three a frame of 30-100 bytes
# and each joiner sends the host 30-60 bytes (about 13 messages a second
# each). Figures: each message's time from sending to arrival, the relay's
# memory and its share of its one core, from 10 rooms to the limit.
#   bash bench/relay_bench.sh   the ladder of room counts at the game's pace, memory per room
#                               with rooms ticking once a second, then the attack run
#   ROOMS="10 100 1000" MEMORY_ROOMS="10 4000" LIBRARY_ROOMS="100 400" bash bench/relay_bench.sh   other counts
#   SECONDS_EACH=8 (the default)                                                   each rung's length
#   RELAY_NICE=-10                          the relay's priority, on a machine shared with other work
# After the memory ladder, the game-pace ladder once more on the same forwarding
# built on libwebsockets (bench/relay_lws.cpp), for the choice of library.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tumblewick-relay tumblewick-relay-load >/dev/null
# The same forwarding on libwebsockets, for the comparison of the two libraries.
cmake --build "$build" --target bench_relay_lws >/dev/null 2>&1 || true
lws="$build/bench/bench_relay_lws"
impl=beast
relay="$build/relay/tumblewick-relay"
load="$build/relay/tumblewick-relay-load"
# Every machine is a descriptor, twice over on one host: as root the limit
# can be raised past the usual hard limit; otherwise the ladder stops there.
ulimit -n 200000 2>/dev/null || ulimit -n "$(ulimit -Hn)"
echo "descriptors: $(ulimit -n) per process"
cores="$(nproc)"
relayCore=$((cores > 2 ? 1 : 0))
# On a machine busy with other work the relay's core is shared too:
# RELAY_NICE=-10 (as root) lets the relay have it, and says so.
nice=""
if [ -n "${RELAY_NICE:-}" ]; then
  nice="nice -n $RELAY_NICE"
  echo "the relay runs at nice $RELAY_NICE; load average $(cut -d' ' -f1-3 /proc/loadavg)"
fi
loadCores="$((cores > 4 ? 2 : 0))-$((cores - 1))"
seconds="${SECONDS_EACH:-8}"
work="$(mktemp -d)"
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

start_relay() {
  rm -f "$work/ports"
  if [ "$impl" = lws ]; then
    # It binds without SO_REUSEADDR: a port that sockets closed by the ladder
    # still hold is refused, so another is tried.
    for _ in $(seq 10); do
      # Below the ephemeral range, where the ladder's closed sockets wait out their time.
      port=$((20000 + RANDOM % 12000))
      $nice taskset -c "$relayCore" "$lws" "$port" 2>"$work/relay.log" &
      pid=$!
      for _ in $(seq 40); do
        kill -0 "$pid" 2>/dev/null || break
        (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && return
        sleep 0.05
      done
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    done
    return
  fi
  $nice taskset -c "$relayCore" "$relay" --bind 127.0.0.1 --port 0 --metrics-port 0 --port-file "$work/ports" "$@" \
    2>"$work/relay.log" &
  pid=$!
  for _ in $(seq 100); do [ -f "$work/ports" ] && break; sleep 0.05; done
  read -r port _ <"$work/ports"
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }

# ladder PERIOD_MS COUNTS...
ladder() {
local period="$1"
shift
echo "rooms | p50 ms | p99 ms | p99.9 ms | relay CPU (one core) | CPU us per room tick | relay RSS KiB | KiB per room | messages received"
for rooms in "$@"; do
  start_relay --max-rooms 20000 --max-connections 60000
  if ! base="$(awk '/VmRSS/{print $2}' "/proc/$pid/status" 2>/dev/null)" || [ -z "$base" ]; then
    echo "$rooms | the relay did not start: $(tail -c 300 "$work/relay.log" | tr '\n' ' ')"
    wait "$pid" 2>/dev/null || true; pid=""
    continue
  fi
  t0="$(cpu_ticks)"
  s0="$(date +%s.%N)"
  out="$(taskset -c "$loadCores" "$load" --relay 127.0.0.1:"$port" --rooms "$rooms" --seconds "$seconds" \
    --threads 8 --period-ms "$period" --relay-pid "$pid" || true)"
  t1="$(cpu_ticks)"
  s1="$(date +%s.%N)"
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
  line="$(echo "$out" | head -1)"
  p50="$(echo "$line" | sed -n 's/.*p50 \([0-9.]*\).*/\1/p')"
  p99="$(echo "$line" | sed -n 's/.*p99 \([0-9.]*\).*/\1/p')"
  p999="$(echo "$line" | sed -n 's/.*p99.9 \([0-9.]*\).*/\1/p')"
  peak="$(echo "$line" | sed -n 's/.*peak \([0-9]*\).*/\1/p')"
  received="$(echo "$line" | sed -n 's/.*received \([0-9]*\),.*/\1/p')"
  cpu="$(echo "$t0 $t1 $s0 $s1 $(getconf CLK_TCK)" | awk '{printf "%.0f %%", 100 * ($2 - $1) / $5 / ($4 - $3)}')"
  per="$(echo "$peak $base $rooms" | awk '{printf "%.1f", ($1 - $2) / $3}')"
  # The relay's own time for one tick of one room (4 messages in, 6 out),
  # whatever share of its core the rest of the machine left it.
  tick="$(echo "$t0 $t1 $s0 $s1 $(getconf CLK_TCK) $rooms $period" |
    awk '{printf "%.0f", 1e6 * ($2 - $1) / $5 / (($4 - $3) * $6 * 1000 / $7)}')"
  echo "$rooms | $p50 | $p99 | $p999 | $cpu | $tick | $peak | $per | $received $(echo "$out" | tail -1)"
  if [ -n "$p99" ] && awk -v p="$p99" 'BEGIN { exit !(p <= 10) }' && echo "$out" | grep -q '^ok$'; then
    held="$rooms"
  fi
done
}
echo "At the game's pace (a tick every 75 ms):"
held=0
ladder 75 ${ROOMS:-10 100 400 800 1000 1200 1400 1600 2000 3000 4800}
echo "rooms of four one core held at the game's pace with p99 <= 10 ms (the largest count above): $held"
echo "(a whole core at the cost per room tick above holds 1e6 / (13.3 x that cost) rooms)"
echo
# Descriptors bound the count: four per room here and four in the load generator.
echo "Memory, rooms ticking once a second (so the relay's queues stay empty):"
ladder 1000 ${MEMORY_ROOMS:-10 100 1000 2000 4000 4800}

if [ -x "$lws" ]; then
  echo
  echo "The same ladder on libwebsockets (forwarding only: no limits, no refusals):"
  impl=lws
  ladder 75 ${LIBRARY_ROOMS:-100 200 300 400 500}
  impl=beast
fi

echo
echo "attack: 50 honest rooms for 15 s beside garbage, slow handshakes, code guessing, oversized,"
echo "malformed and flooding machines, and 10,000 idle sockets, fifty from each of 200 addresses"
start_relay --max-connections 60000
taskset -c "$loadCores" "$load" --relay 127.0.0.1:"$port" --rooms 50 --seconds 15 --threads 2 --attack \
  --idle 10000 --relay-pid "$pid" || true
if kill -0 "$pid" 2>/dev/null; then echo "relay alive after the attack"; else echo "relay DIED"; fi
python3 -c 'import sys, urllib.request; print(urllib.request.urlopen("http://127.0.0.1:%s/metrics" % sys.argv[1], timeout=5).read().decode())' \
  "$(cut -d' ' -f2 "$work/ports")" | grep -E '^tumblewick_relay_(drops|refusals|closed)_total' | grep -v ' 0$' || true
grep -c "room codes that are not open" "$work/relay.log" | sed 's/^/guessing addresses logged: /'
