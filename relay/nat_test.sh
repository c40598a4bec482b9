#!/usr/bin/env bash
# Two homes, each behind a router that masquerades (nftables) and forwards
# nothing in, and a public network with the relay, all in network
# namespaces this test makes and removes. A machine in one home cannot
# reach a machine in the other, but both reach the relay, meet in a room by
# its code and hear every message of the other.
#   nat_test.sh RELAY PROBE [NETPLAY]
# With the network game tool, the same two homes then try a direct game
# (refused by the routers, in one line) and play a whole one through the
# relay, the two machines' traces identical.
set -euo pipefail
relay="$1"
probe="$2"
netplay="${3:-}"
tag="tw$$"
ns() { echo "$tag-$1"; }
if ! ip netns add "$(ns probe)" 2>/dev/null; then
  echo "nat: SKIPPED, network namespaces cannot be made here (needs root and ip netns)"
  exit 77
fi
ip netns del "$(ns probe)"
if ! command -v nft >/dev/null; then
  echo "nat: SKIPPED, nftables is not installed (bash scripts/setup.sh installs it)"
  exit 77
fi
work="$(mktemp -d)"
cleanup() {
  for n in pub routerA routerB homeA homeB; do
    ip netns pids "$(ns $n)" 2>/dev/null | xargs -r kill 2>/dev/null || true
    ip netns del "$(ns $n)" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
inside() { local n="$1"; shift; ip netns exec "$(ns "$n")" "$@"; }

for n in pub routerA routerB homeA homeB; do
  ip netns add "$(ns $n)"
  inside "$n" ip link set lo up
done
# link NS_A IF_A ADDR_A NS_B IF_B ADDR_B
link() {
  ip link add "$2" netns "$(ns "$1")" type veth peer name "$5" netns "$(ns "$4")"
  inside "$1" ip addr add "$3" dev "$2"
  inside "$4" ip addr add "$6" dev "$5"
  inside "$1" ip link set "$2" up
  inside "$4" ip link set "$5" up
}
# The public side: the relay at 10.99.0.1, each router's outside address on it.
link pub pa 10.99.1.1/24 routerA wan 10.99.1.2/24
link pub pb 10.99.2.1/24 routerB wan 10.99.2.2/24
inside pub ip addr add 10.99.0.1/32 dev lo
inside pub sysctl -qw net.ipv4.ip_forward=1
# Each home: one machine behind its router.
link routerA lan 192.168.1.1/24 homeA eth 192.168.1.2/24
link routerB lan 192.168.2.1/24 homeB eth 192.168.2.2/24
for r in routerA routerB; do
  inside "$r" sysctl -qw net.ipv4.ip_forward=1
  inside "$r" ip route add default via "$([ "$r" = routerA ] && echo 10.99.1.1 || echo 10.99.2.1)"
  inside "$r" nft -f - <<'NFT'
table ip home {
  chain postrouting { type nat hook postrouting priority 100; oifname "wan" masquerade; }
  chain forward {
    type filter hook forward priority 0; policy drop;
    iifname "lan" oifname "wan" accept
    ct state established,related accept
  }
}
NFT
done
inside homeA ip route add default via 192.168.1.1
inside homeB ip route add default via 192.168.2.1

# Rates opened wide: the headless game below plays thousands of frames a second.
inside pub "$relay" --bind 10.99.0.1 --port 24680 --metrics-port 24681 --port-file "$work/ports" \
  --messages-per-second 1000000 --bytes-per-second 100000000 2>"$work/relay.log" &
for _ in $(seq 100); do [ -f "$work/ports" ] && break; sleep 0.05; done

# Straight from one home to the other: nothing listens for it on the far
# router, and its private address is no address from outside.
inside homeB python3 -c 'import socket,time; s=socket.socket(); s.bind(("0.0.0.0", 24642)); s.listen(); time.sleep(8)' &
sleep 0.3
for target in 192.168.2.2 10.99.2.2; do
  if inside homeA timeout 3 bash -c "exec 3<>/dev/tcp/$target/24642" 2>/dev/null; then
    echo "nat: home A reached home B at $target directly: the routers are not doing their job" >&2
    exit 1
  fi
  echo "home A to home B at $target directly: cannot connect, as behind any home router"
done

# Through the relay, by the code.
inside homeA "$probe" --relay 10.99.0.1:24680 --code K3JX7Q --open --send 40 --expect 40 >"$work/a.out" &
a=$!
sleep 0.3
inside homeB "$probe" --relay 10.99.0.1:24680 --code k3jx-7q --join --send 40 --expect 40 >"$work/b.out" &
b=$!
ok=1
wait "$a" || ok=0
wait "$b" || ok=0
echo "home A: $(tr '\n' ' ' <"$work/a.out")"
echo "home B: $(tr '\n' ' ' <"$work/b.out")"
[ "$ok" = 1 ] || { echo "nat: the homes did not hear each other through the relay" >&2; exit 1; }
# One room, one line in the relay's log.
opened="$(grep -c 'opened by' "$work/relay.log")"
[ "$opened" = 1 ]

if [ -n "$netplay" ]; then
  common=(--machine --bot-seed 9 --players 2 --input-delay 2 --max-frames 120000 --link-timeout 0 --max-lead 64)
  # The game's own direct way: home A hosts, home B joins its router's address.
  inside homeA timeout 40 "$netplay" "${common[@]}" --host --port 24642 --seed 9 --trace "$work/direct-host.txt" \
    --frame-ms 0 --wait-machines 2 >"$work/direct-host.out" 2>&1 &
  direct=$!
  sleep 0.5
  code="$(head -1 "$work/direct-host.out" | awk '{print $4}')"
  status=0
  line="$(inside homeB timeout 40 "$netplay" "${common[@]}" --join 10.99.1.2:24642 --code "$code" \
    --trace "$work/direct-join.txt" --secret 0 2>&1)" || status=$?
  kill "$direct" 2>/dev/null || true
  if ! grep -q '^port 24642 code ' "$work/direct-host.out"; then
    echo "nat: the direct host in home A did not start: $(cat "$work/direct-host.out")" >&2
    exit 1
  fi
  echo "direct game from home B to home A: $line (status $status)"
  if [ "$status" != 1 ] || [ "$(echo "$line" | wc -l)" != 1 ]; then
    echo "nat: a direct join through the routers should fail with one line and status 1" >&2
    exit 1
  fi
  # Through the relay, the same two homes, a whole game.
  inside homeA timeout 60 "$netplay" "${common[@]}" --host --port 0 --via-relay 10.99.0.1:24680 --seed 9 \
    --trace "$work/host.txt" --frame-ms 0 --wait-machines 2 >"$work/host.out" 2>&1 &
  host=$!
  for _ in $(seq 100); do [ -s "$work/host.out" ] && break; sleep 0.05; done
  code="$(head -1 "$work/host.out" | awk '{print $4}')"
  inside homeB timeout 60 "$netplay" "${common[@]}" --join-code "$code" --via-relay 10.99.0.1:24680 \
    --trace "$work/join.txt" --secret 0 >"$work/join.out" 2>&1
  wait "$host"
  echo "home A hosting: $(grep '^machine=' "$work/host.out" | cut -d' ' -f1-3)"
  echo "home B joining: $(grep '^machine=' "$work/join.out" | cut -d' ' -f1-3)"
  # The joiner may have drawn the few frames the host had sent ahead (the
  # input delay) before it heard that the game was over; every frame both
  # drew must be the same.
  hostFrames="$(wc -l <"$work/host.txt")"
  joinFrames="$(wc -l <"$work/join.txt")"
  if ! grep -q ' won=1 ' "$work/host.out" || [ "$hostFrames" -lt 1 ] ||
     [ "$joinFrames" -lt "$hostFrames" ] || [ "$joinFrames" -gt $((hostFrames + 8)) ] ||
     ! head -n "$hostFrames" "$work/join.txt" | cmp -s "$work/host.txt" -; then
    echo "nat: the game through the relay did not end the same on both machines ($hostFrames and $joinFrames frames)" >&2
    exit 1
  fi
  echo "whole game through the relay: $hostFrames frames, every one identical on both (the joiner drew $((joinFrames - hostFrames)) more)"
fi
echo "nat: ok"
