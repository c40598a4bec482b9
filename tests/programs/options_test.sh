#!/usr/bin/env bash
# Every program's command line: --help on standard output with 0, --version,
# a bad option in one line on standard error with 2, --opt=value read as
# --opt value; then the bad numbers and the targets that cannot be written
# (a file, a folder that cannot be made, a full disk), each a failure in one
# line and no half-written file left to pass for a good one.
set -uo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$2" && pwd)"
work="$(mktemp -d)"
full=""
cleanup() {
  [ -n "$full" ] && umount "$full" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# name | path in the build | --opt=value arguments | their status | text the output must hold
# ("-": a program with no option that takes a value)
programs=(
  "tumblewick|tumblewick|--host --port=99999|2|got '99999'"
  "tumblewick-replay|tools/replay/tumblewick-replay|--seed=7 -|0|\"frame\": 1"
  "tumblewick-sim|tools/sim/tumblewick-sim|--games=1 --players=1|0|games 1 (1 won"
  "tumblewick-sim --versus|tools/sim/tumblewick-sim|--versus --games=1 --max-frames=100000|0|1 games"
  "tumblewick-sim-pixels|tools/sim/tumblewick-sim-pixels|--games=1 --players=1|0|games 1 (1 won"
  "tumblewick-fuzz-run|tools/fuzz/tumblewick-fuzz-run|--inputs=2 $source_dir/tests/replays/close_button.txt|0|3 inputs in"
  "tumblewick-net-fuzz-run|tools/net_fuzz/tumblewick-net-fuzz-run|--inputs=10 --seed=3|0|10 inputs"
  "tumblewick-netplay|tools/netplay/tumblewick-netplay|--machines=5|2|got '5'"
  "tumblewick-alloc-check|tools/alloc_check/tumblewick-alloc-check|--games=1 --max-frames=3000|0|no allocation"
  "tumblewick-relay|relay/tumblewick-relay|--port=99999|2|got '99999'"
  "tumblewick-relay-load|relay/tumblewick-relay-load|--rooms=0 --seconds=0.2 --relay=127.0.0.1:1|0|rooms 0: up 0"
  "tumblewick-relay-probe|relay/tumblewick-relay-probe|--relay=127.0.0.1:1 --code=K3JX7Q --join --timeout-s=2|1|cannot reach the relay 127.0.0.1:1"
  "tumblewick-relay-fuzz-run|tools/relay_fuzz/tumblewick-relay-fuzz-run|--inputs=10 --seed=3|0|10 inputs checked"
  "tumblewick-icons|tools/icons/tumblewick-icons|-|-|-"
  "contact_sheet|tools/contact_sheet/contact_sheet|-|-|-"
  "tw_resgen|resources/tw_resgen|-|-|-"
  "game_length|bench/game_length|-|-|-"
  "bench_games|bench/bench_games|--benchmark_filter=none|0|Failed to match"
  "bench_rules|bench/bench_rules|--benchmark_filter=none|0|Failed to match"
  "bench_frame|bench/bench_frame|--benchmark_filter=none|0|Failed to match"
  "bench_present|bench/bench_present|--benchmark_filter=none|0|Failed to match"
  "floor_program|bench/floor_program|-|-|-"
  "screen_watch|bench/screen_watch|-|-|-"
  "tw_x_send|tests/tw_x_send|-|-|-"
  "tw_mute_x_server|tests/tw_mute_x_server|-|-|-"
)

# run DIR COMMAND...: status in $rc, output in $work/out and $work/err.
run() {
  local dir="$1"
  shift
  (cd "$dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 "$@" >"$work/out" 2>"$work/err" </dev/null)
  rc=$?
}
lines() { wc -l <"$1" | tr -d ' '; }

for row in "${programs[@]}"; do
  IFS='|' read -r name path inline inlineStatus inlineText <<<"$row"
  program="$build/$path"
  if [ ! -x "$program" ]; then
    echo "skipped $name: not built here"
    continue
  fi
  mode=()
  [[ "$name" == *--versus ]] && mode=(--versus)
  cwd="$work/cwd"
  rm -rf "$cwd" && mkdir -p "$cwd"

  run "$cwd" "$program" "${mode[@]}" --help
  [ "$rc" = 0 ] || fail "$name --help exits $rc"
  head -n 1 "$work/out" | grep -q "^Usage: " || fail "$name --help: no usage on standard output"
  [ -s "$work/err" ] && fail "$name --help writes on standard error: $(head -c 200 "$work/err")"

  run "$cwd" "$program" "${mode[@]}" --version
  [ "$rc" = 0 ] || fail "$name --version exits $rc"
  grep -Eq "^$name [0-9]+\.[0-9]+" "$work/out" || fail "$name --version prints '$(head -c 100 "$work/out")'"

  run "$cwd" "$program" "${mode[@]}" --bogus-option
  [ "$rc" = 2 ] || fail "$name --bogus-option exits $rc"
  [ "$(lines "$work/err")" = 1 ] || fail "$name --bogus-option: not one line on standard error: $(head -c 300 "$work/err")"
  grep -q -- "--bogus-option" "$work/err" || fail "$name --bogus-option: the line does not name it"
  [ -s "$work/out" ] && fail "$name --bogus-option writes on standard output"

  [ -z "$(ls -A "$cwd")" ] || fail "$name: --help, --version or a bad option left $(ls -A "$cwd")"

  if [ "$inline" != "-" ]; then
    # shellcheck disable=SC2086
    (cd "$cwd" && printf 'frame\n' | SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 "$program" $inline \
      >"$work/out" 2>"$work/err")
    rc=$?
    [ "$rc" = "$inlineStatus" ] || fail "$name $inline exits $rc: $(head -c 300 "$work/err")"
    grep -qF -- "$inlineText" "$work/out" "$work/err" || fail "$name $inline: no '$inlineText' in what it said"
  fi
done

# Bad numbers and wrong values: status 2 and one line naming the option.
bad=(
  "tools/net_fuzz/tumblewick-net-fuzz-run|--inputs -1|--inputs"
  "tools/net_fuzz/tumblewick-net-fuzz-run|--inputs 99999999999999999999|--inputs"
  "tools/net_fuzz/tumblewick-net-fuzz-run|--seed x|--seed"
  "tools/net_fuzz/tumblewick-net-fuzz-run|stray|stray"
  "tools/netplay/tumblewick-netplay|--machines 2 --jobs 0|--jobs"
  "tools/netplay/tumblewick-netplay|--machines 2 --games -1|--games"
  "tools/netplay/tumblewick-netplay|--machines 3x|--machines"
  "tools/netplay/tumblewick-netplay|--machines 2 --players 9|--players"
  "tools/netplay/tumblewick-netplay|--machines 2 --bogus|--bogus"
  "tools/netplay/tumblewick-netplay|--games 2|--machines"
  "tools/contact_sheet/contact_sheet|out 17|SCALE"
  "tools/contact_sheet/contact_sheet|out 3 extra|extra"
  "tools/icons/tumblewick-icons|a b|b"
  "tools/replay/tumblewick-replay|--seed 4294967296 -|--seed"
  "tools/alloc_check/tumblewick-alloc-check|--games 0|--games"
  "tumblewick|--delay=9 --host|--delay"
  "tumblewick|--join host:0 --code K3JX7Q|port"
  "tumblewick|--join|--join"
  "tumblewick|--relay-ca /nonexistent/ca.pem --join K3JX7Q --relay wss://127.0.0.1:1|--relay-ca"
  "bench/game_length|12x|SEED"
  "relay/tumblewick-relay|--messages-per-second 0|--messages-per-second"
  "relay/tumblewick-relay|--bind|--bind"
  "relay/tumblewick-relay|stray|stray"
  "relay/tumblewick-relay-load|--seconds 1x|--seconds"
  "relay/tumblewick-relay-probe|--relay 127.0.0.1:1 --code K3JX7Q --open --join|--join"
  "relay/tumblewick-relay-probe|--relay 127.0.0.1:1 --code K3JX7Q --open --peers 4|--peers"
)
for row in "${bad[@]}"; do
  IFS='|' read -r path arguments named <<<"$row"
  [ -x "$build/$path" ] || continue
  # shellcheck disable=SC2086
  run "$work" "$build/$path" $arguments
  [ "$rc" = 2 ] || fail "$path $arguments exits $rc"
  [ "$(lines "$work/err")" = 1 ] || fail "$path $arguments: not one line: $(head -c 300 "$work/err")"
  grep -qF -- "$named" "$work/err" || fail "$path $arguments: the line does not name $named: $(cat "$work/err")"
done

# Targets that cannot be written: status 1, one line (the contact sheet adds
# its count), nothing left that passes for a picture or a seed.
plain_file="$work/a-file"
echo x >"$plain_file"
targets=("$plain_file" "/proc/no-such-folder")
# A tiny file system of our own stands for a full disk; without the right to
# mount one, /dev/full stands in where a file is written.
if mkdir -p "$work/full" && mount -t tmpfs -o size=16k tmpfs "$work/full" 2>/dev/null; then
  full="$work/full"
  dd if=/dev/zero of="$full/filler" bs=1k count=12 2>/dev/null
  targets+=("$full/out")
else
  echo "no tmpfs could be mounted: the full disk is /dev/full alone"
fi
for target in "${targets[@]}"; do
  for command in "tools/icons/tumblewick-icons $target" "tools/contact_sheet/contact_sheet $target" \
    "tools/fuzz/tumblewick-fuzz-run --write-corpus $target $source_dir/tests/replays" \
    "tools/net_fuzz/tumblewick-net-fuzz-run --write-corpus $target"; do
    # shellcheck disable=SC2086
    run "$work" $build/$command
    [ "$rc" = 1 ] || fail "$command exits $rc: $(head -c 300 "$work/err")"
    n=$(lines "$work/err")
    [ "$n" -ge 1 ] && [ "$n" -le 2 ] || fail "$command: $n lines on standard error"
    grep -q "written to" "$work/out" && fail "$command claims to have written: $(cat "$work/out")"
  done
  if [ "$target" = "${full:-none}/out" ]; then
    empty=$(find "$full" -type f -size -1c | wc -l)
    [ "$empty" = 0 ] || fail "a full disk kept $empty empty files: $(find "$full" -type f -size -1c | head -3)"
  fi
done
shots=("/dev/full")
[ -n "$full" ] && shots+=("$full/shot.bmp")
for shot in "${shots[@]}"; do
  run "$work" sh -c "printf 'frame\nshot $shot\n' | '$build/tools/replay/tumblewick-replay' -"
  [ "$rc" = 2 ] || fail "a shot to $shot exits $rc"
  grep -q "cannot write" "$work/err" || fail "a shot to $shot says nothing"
  [ "$shot" != /dev/full ] && [ -e "$shot" ] && fail "a shot to a full disk left $(stat -c %s "$shot") bytes"
done

[ "$failures" = 0 ] || exit 1
echo "every program's command line as it should be"
