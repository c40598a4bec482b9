#!/usr/bin/env bash
# Network play figures, on loopback (after a plain build in build/):
#   - bytes a minute per machine over the wire (ENet's headers included) in a
#     four-machine game at the game's own pace, 800 frames of 75 ms;
#   - key-to-screen latency of the host's keys and a joiner's, on loopback and
#     through a relay that makes the round trip 100 ms (50 ms each way).
# Target for the latency: at most one frame (75 ms) plus the round trip.
set -euo pipefail
cd "$(dirname "$0")/.."
netplay="${1:-build}/tools/netplay/tumblewick-netplay"
[ -x "$netplay" ] || { echo "net_bench: build first ($netplay is missing)" >&2; exit 2; }

echo "== bytes a minute, four machines, 800 frames at 75 ms"
"$netplay" --machines 4 --games 1 --seed 5 --real-pause --max-frames 800 --timeout 300 |
  awk '/ machine=/ {
         for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
         minutes = v["frames"] * 0.075 / 60
         printf "machine %s: %.0f bytes a minute sent, %.0f received (messages alone: %.0f sent)\n",
                v["machine"], v["udpSent"] / minutes, v["udpReceived"] / minutes, v["bytesSent"] / minutes
       }'

for link in "loopback:0" "100 ms round trip:50"; do
  name="${link%%:*}"; each="${link##*:}"
  echo "== key-to-screen latency, $name (40 keys each machine)"
  args=(--machines 2 --games 1 --seed 3 --latency 40 --timeout 300)
  [ "$each" != 0 ] && args+=(--delay-ms "$each" --jitter-ms 0)
  "$netplay" "${args[@]}" | sed -n 's/^.*latency machine=1 /host:   /p; s/^.*latency machine=2 /joiner: /p'
done
