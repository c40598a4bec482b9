#!/usr/bin/env bash
# Network play figures, on loopback (after a plain build in build/):
#   - bytes a minute per machine over the wire (ENet's headers included) in a
#     four-machine game at the game's own pace, 800 frames of 75 ms;
#   - key-to-screen latency of the host's keys and a joiner's, on loopback
#     straight and through tumblewick-relay, and over bad links of our own;
#   - whole games through the relay, 2 to 4 machines, traces compared.
# Target for the latency: at most one frame (75 ms) plus the round trip; over
# the bad link, the round trip and two frames. KEYS keys each latency row (400:
# enough for a p95 to mean something; the bad link's row then takes ~5 min).
set -euo pipefail
keys="${KEYS:-400}"
cd "$(dirname "$0")/.."
netplay="${1:-build}/tools/netplay/tumblewick-netplay"
[ -x "$netplay" ] || { echo "net_bench: build first ($netplay is missing)" >&2; exit 2; }

echo "== bytes a minute, four machines, 800 frames at 75 ms"
"$netplay" --machines 4 --games 1 --seed 5 --real-pause --max-frames 800 --timeout 300 |
  awk '/(^|: )machine=/ {
         for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
         minutes = v["frames"] * 0.075 / 60
         printf "machine %s: %.0f bytes a minute sent, %.0f received (messages alone: %.0f sent)\n",
                v["machine"], v["udpSent"] / minutes, v["udpReceived"] / minutes, v["bytesSent"] / minutes
       }'

# "NAME:MS EACH WAY:LOSS %:RELAY": the relay rows go through tumblewick-relay on
# loopback, the others straight to the host's port; the bad links are our own
# UDP timer, so they go direct.
for link in "loopback:0:0:direct" "loopback through the relay:0:0:relay" "100 ms round trip:50:0:direct" \
            "200 ms each way, 10 % loss:200:10:direct"; do
  IFS=: read -r name each loss via <<<"$link"
  echo "== key-to-screen latency, $name ($keys keys each machine)"
  args=(--machines 2 --games 1 --seed 3 --latency "$keys" --timeout $((keys * 3 + 300)))
  [ "$each" != 0 ] && args+=(--delay-ms "$each" --jitter-ms 0)
  [ "$loss" != 0 ] && args+=(--loss "$loss")
  [ "$via" = relay ] && args+=(--through-relay)
  out="$("$netplay" "${args[@]}")"
  sed -n 's/^.*latency machine=1 /host:   /p; s/^.*latency machine=2 /joiner: /p' <<<"$out"
  # Over the loss, what the copies that repair it cost.
  if [ "$loss" != 0 ]; then awk '/(^|: )machine=/ {
         for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
         printf "machine %s: %.0f bytes a minute sent, %.0f received\n", v["machine"],
                v["udpSent"] / (v["frames"] * 0.075 / 60), v["udpReceived"] / (v["frames"] * 0.075 / 60)
       }' <<<"$out"; fi
done

echo "== whole games through the relay on loopback, every trace against the host's"
for m in 2 3 4; do
  "$netplay" --machines "$m" --games 20 --seed $((m * 1000)) --jobs 4 --through-relay --timeout 300 | tail -n 1
done
