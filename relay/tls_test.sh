#!/usr/bin/env bash
# A relay behind HAProxy terminating TLS, all on loopback, with a throwaway
# certificate authority this test makes: machines told to trust it meet by
# wss:// (the client library, and whole games whose machines find it the way
# they find the system's authorities), and each certificate that must not be
# trusted is refused with one line.
#   tls_test.sh RELAY PROBE [NETPLAY]
set -euo pipefail
relay="$(realpath "$1")"
probe="$(realpath "$2")"
netplay="${3:+$(realpath "$3")}"
# Debian puts haproxy in /usr/sbin, which a user's PATH leaves out.
PATH="$PATH:/usr/sbin:/sbin"
for tool in haproxy openssl; do
  if ! command -v "$tool" >/dev/null; then
    echo "tls: SKIPPED, $tool is not installed (bash scripts/setup.sh installs it)"
    exit 77
  fi
done
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# authority NAME: a self-signed authority in NAME.pem, its key in NAME.key.
authority() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=Tumblewick test authority $1" -keyout "$1.key" -out "$1.pem" 2>/dev/null
}
# certificate NAME AUTHORITY SUBJECT-ALT-NAMES: NAME.pem, certificate then key, as HAProxy takes it.
certificate() {
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=relay" \
    -keyout "$1.key" -out "$1.csr" 2>/dev/null
  printf 'subjectAltName=%s\n' "$3" >"$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 2 -extfile "$1.ext" \
    -out "$1.crt" 2>/dev/null
  cat "$1.crt" "$1.key" >"$1.pem"
}
authority ours
authority strangers
certificate good ours "IP:127.0.0.1,DNS:localhost"
certificate elsewhere ours "DNS:elsewhere.invalid"
certificate forged strangers "IP:127.0.0.1,DNS:localhost"

# Rates opened wide: the headless games below play thousands of frames a second.
"$relay" --bind 127.0.0.1 --port 0 --metrics-port 0 --trust-proxy --port-file ports \
  --messages-per-second 1000000 --bytes-per-second 100000000 2>relay.log &
pids+=($!)
for _ in $(seq 100); do [ -f ports ] && break; sleep 0.05; done
read -r port _ <ports
free() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
good="$(free)" elsewhere="$(free)" forged="$(free)"
cat >haproxy.cfg <<CFG
defaults
    mode http
    option forwardfor
    timeout connect 5s
    timeout client 65s
    timeout server 65s
    timeout tunnel 1h
frontend good
    bind 127.0.0.1:$good ssl crt $work/good.pem
    default_backend relay
frontend elsewhere
    bind 127.0.0.1:$elsewhere ssl crt $work/elsewhere.pem
    default_backend relay
frontend forged
    bind 127.0.0.1:$forged ssl crt $work/forged.pem
    default_backend relay
backend relay
    server relay 127.0.0.1:$port
CFG
haproxy -db -f haproxy.cfg >haproxy.log 2>&1 &
pids+=($!)
for p in "$good" "$elsewhere" "$forged"; do
  for _ in $(seq 100); do
    (exec 3<>/dev/tcp/127.0.0.1/"$p") 2>/dev/null && break
    sleep 0.05
  done
done

# Two machines through the client library, trusting our authority by file,
# one checking the certificate's address and one its name.
"$probe" --relay "wss://127.0.0.1:$good" --ca ours.pem --code TLSGKS --open --send 20 --expect 20 >p1 &
p1=$!
sleep 0.2
"$probe" --relay "wss://localhost:$good" --ca ours.pem --code tlsgks --join --send 20 --expect 20 >p2 || {
  cat p1 p2 haproxy.log; exit 1; }
wait "$p1" || { cat p1; exit 1; }
echo "client library over TLS: $(tr '\n' ' ' <p1) / $(tr '\n' ' ' <p2)"

# Refused, each in one line that says why: our authority with another name on
# its certificate, another authority's certificate, and ours with the
# system's authorities alone (which do not know it).
refusals=(
  "a certificate for another name|localhost:$elsewhere|--ca ours.pem|hostname mismatch"
  "a certificate for another address|127.0.0.1:$elsewhere|--ca ours.pem|IP address mismatch"
  "another authority's certificate|127.0.0.1:$forged|--ca ours.pem|unable to get local issuer"
  "the system's authorities alone|127.0.0.1:$good||unable to get local issuer"
)
opened="$(grep -c "opened by" relay.log || true)"
for row in "${refusals[@]}"; do
  IFS='|' read -r what at trust words <<<"$row"
  status=0
  # shellcheck disable=SC2086
  "$probe" --relay "wss://$at" $trust --code REFUSE --open --send 1 --expect 0 --timeout-s 10 \
    >refused 2>&1 || status=$?
  if [ "$status" != 1 ] || [ "$(wc -l <refused)" != 1 ] ||
     ! grep -q "showed a certificate this machine does not trust ($words" refused; then
    echo "tls: with $what the probe ended $status saying: $(cat refused)" >&2
    exit 1
  fi
  echo "refused, $what: $(cat refused)"
done
if [ "$(grep -c "opened by" relay.log || true)" != "$opened" ]; then
  echo "tls: a machine that refused the certificate still opened a room: $(cat relay.log)" >&2
  exit 1
fi

# Whole games through TLS, every trace the host's: the machines find our
# authority where they look for the system's (OpenSSL's SSL_CERT_FILE).
if [ -n "$netplay" ]; then
  SSL_CERT_FILE="$work/ours.pem" "$netplay" --machines 3 --games 1 --seed 91 --through-relay \
    --relay-at "wss://127.0.0.1:$good" --timeout 60 | tail -1
fi
echo "tls: ok"
