#!/usr/bin/env bash
# Builds the benchmarks with release flags in build-bench/, runs every one of
# them and prints one table: each figure beside the baseline measured in the
# same run, the ratio, the target and whether it is met.
#   scripts/bench.sh           everything (about ten minutes)
#   scripts/bench.sh --quick   shorter runs, no whole-game memory run
# Headless benchmarks run pinned to one core; the real-window ones run under
# private Xvfb servers with a window manager, as a player's desktop would be.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
quick=0
[ "${1:-}" = "--quick" ] && quick=1
# Google Benchmark, Xvfb, openbox and /usr/bin/time for the memory runs.
bash scripts/setup.sh

build=build-bench
# Link-time optimisation: the rules build's frame loop is small calls across files.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON >/dev/null
cmake --build "$build" --target tumblewick bench_rules bench_games bench_frame bench_present floor_program \
  screen_watch fast_play game_length tumblewick-sim >/dev/null
bin="$root/$build/bench"
game="$root/$build/tumblewick"
floor="$bin/floor_program"

work="$(mktemp -d)"
# The game's settings file stays the player's: the runs here start from defaults.
# So do the player's journals: each run here is a game, and only the newest are kept.
mkdir -p "$work/config" "$work/state"
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
rows="$work/rows"
: >"$rows"
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

row() { echo "@row $1|$2|$3|$4|$5|$6" >>"$rows"; }
log() { echo "== $*" >&2; }

# The least loaded core we may use, for the headless benchmarks.
core=$(( $(nproc) - 1 ))
# Repetitions interleaved at random, best of them: other work on the machine
# then falls on a figure and its baseline alike.
reps=9
[ "$quick" = 1 ] && reps=3
gb="--benchmark_repetitions=$reps --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true --benchmark_color=false"

log "frame composition (bench_frame, core $core)"
# shellcheck disable=SC2086
taskset -c "$core" "$bin/bench_frame" $gb --benchmark_min_time=0.2 \
  | tee "$work/frame.txt" >&2
grep -o '@row.*' "$work/frame.txt" >>"$rows" || true

log "rules throughput (bench_rules, core $core)"
# shellcheck disable=SC2086
taskset -c "$core" "$bin/bench_rules" $gb \
  | tee "$work/rules.txt" >&2
grep -o '@row.*' "$work/rules.txt" >>"$rows" || true

log "full game throughput (bench_games, core $core)"
# shellcheck disable=SC2086
taskset -c "$core" "$bin/bench_games" $gb \
  | tee "$work/games.txt" >&2
grep -o '@row.*' "$work/games.txt" >>"$rows" || true

# The simulator: the rules build with the bot, the invariants checked where
# they can change (after keys, at squares reached, walks ended, turns ended).
sim="$root/$build/tools/sim/tumblewick-sim"
rules_rate=$(grep -o '@row Games, rules build[^|]*|[0-9]* games/s' "$work/rules.txt" | grep -o '[0-9]* games/s$' | awk '{ print $1 }')
sim_games=600
[ "$quick" = 1 ] && sim_games=200
sim_rate() { # JOBS [TASKSET CORES]: games/s over the whole run
  "$@" | awk '/games\/s/ { for (i = 1; i <= NF; i++) if ($i == "games/s,") print $(i - 1) }'
}
log "simulator, one core ($sim_games games, core $core), with and without its checks, interleaved"
best=0
bare=0
# Best of as many runs as the rules build's repetitions: both then take the
# machine at its fastest moment in the run.
for _ in $(seq "$reps"); do
  r=$(sim_rate taskset -c "$core" "$sim" --games "$sim_games" --players 4 --seed 1)
  best=$(awk -v a="$r" -v b="$best" 'BEGIN { print (a > b) ? a : b }')
  r=$(sim_rate taskset -c "$core" "$sim" --games "$sim_games" --players 4 --seed 1 --no-checks)
  bare=$(awk -v a="$r" -v b="$bare" 'BEGIN { print (a > b) ? a : b }')
done
# A miss says what the checks cost: the same games without them (--no-checks).
row "Simulator, invariants checked (best of $reps)" "$best games/s" \
  "rules build without checks ${rules_rate:-?} games/s" \
  "$(awk -v a="$best" -v b="${rules_rate:-0}" 'BEGIN { if (b > 0) printf "%.2f x", a / b; else print "-" }')" \
  ">= 600 games/s" "$(awk -v a="$best" -v n="$bare" 'BEGIN { if (a >= 600) print "met"; else
    printf "%.0f%% of target: the checks take %.0f%% of its time (%s games/s without them)", a / 6, 100 * (1 - a / n), n }')"
one=$best
for jobs in 2 4 8 $(nproc); do
  [ "$jobs" -gt "$(nproc)" ] && continue
  r=$(sim_rate "$sim" --games $((sim_games * jobs)) --players 4 --seed 1 --jobs "$jobs")
  row "Simulator, --jobs $jobs (machine shared)" "$r games/s" "one core $one games/s" \
    "$(awk -v a="$r" -v b="$one" -v j="$jobs" 'BEGIN { printf "%.1f x (%.0f%% of linear)", a / b, 100 * a / b / j }')" \
    "(for information)" "-"
done

# The libFuzzer target under ASan and UBSan, as the sanitized test run builds
# it (clang, build-fuzz/), and with coverage alone (build-fuzz-plain/): inputs
# a second on one core from the seeds, then on a corpus those seeds grew into.
clangxx="$(command -v clang++ || command -v clang++-14 || true)"
clangc="$(command -v clang || command -v clang-14 || true)"
if [ -n "$clangxx" ] && [ -n "$clangc" ]; then
  if [ ! -f build-fuzz/build.ninja ]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER="$clangc" -DCMAKE_CXX_COMPILER="$clangxx" \
      -DTW_FUZZ_COVERAGE=ON -DTW_SANITIZE=address,undefined -DBUILD_TESTING=OFF >/dev/null
  fi
  cmake --build build-fuzz --target tumblewick-fuzz tumblewick-fuzz-run tumblewick-sim >/dev/null
  bash tools/fuzz/make_seeds.sh build-fuzz "$work/seeds" >/dev/null
  # The same target with libFuzzer's coverage alone, no sanitizer: what the
  # game and the harness cost an input, apart from ASan's and UBSan's checks.
  if [ ! -f build-fuzz-plain/build.ninja ]; then
    cmake -S . -B build-fuzz-plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER="$clangc" -DCMAKE_CXX_COMPILER="$clangxx" \
      -DTW_FUZZ_COVERAGE=ON -DBUILD_TESTING=OFF >/dev/null
  fi
  cmake --build build-fuzz-plain --target tumblewick-fuzz >/dev/null
  fuzz_rate() { # BINARY RUNS SEED DIR...: inputs/s over the whole run (libFuzzer's own figure is in whole seconds)
    local fuzz=$1 runs=$2 seed=$3 start end
    shift 3
    start=$(date +%s.%N)
    taskset -c "$core" "$fuzz" -runs="$runs" -seed="$seed" -max_len=4096 -dict=tools/fuzz/tumblewick.dict \
      "$@" >/dev/null 2>"$work/fuzz-$seed.log"
    end=$(date +%s.%N)
    awk -v n="$runs" -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", n / (b - a) }'
  }
  # What the inputs of a run played (the target says so at its end).
  frames_each() { grep -o '[0-9]* frames an input' "$work/fuzz-$1.log" | grep -o '^[0-9]*' || echo "?"; }
  fuzz_verdict() { # RATE FRAMES
    awk -v a="$1" -v f="$2" 'BEGIN { if (a >= 1000) print "met";
      else printf "%.0f%% of target (%s frames an input, %.0f frames/s)", a / 10, f, a * f }'
  }
  grow=20000
  [ "$quick" = 1 ] && grow=5000
  for kind in sanitized plain; do
    if [ "$kind" = sanitized ]; then
      fuzz="$root/build-fuzz/tools/fuzz/tumblewick-fuzz"
      label="Fuzz target (ASan + UBSan)"
    else
      fuzz="$root/build-fuzz-plain/tools/fuzz/tumblewick-fuzz"
      label="Fuzz target (coverage only, no sanitizer)"
    fi
    rm -rf "$work/corpus"
    mkdir -p "$work/corpus"
    log "$label from the seeds (5000 inputs, core $core)"
    from_seeds=$(fuzz_rate "$fuzz" 5000 1 "$work/corpus" "$work/seeds")
    seeds_frames=$(frames_each 1)
    log "$label: the corpus grows ($grow inputs), then 5000 inputs on it"
    fuzz_rate "$fuzz" "$grow" 2 "$work/corpus" >/dev/null
    corpus_size=$(find "$work/corpus" -type f | wc -l)
    grown=$(fuzz_rate "$fuzz" 5000 3 "$work/corpus")
    row "$label, inputs/s per worker, from the seeds" "${from_seeds:-?} inputs/s" "-" "-" \
      ">= 1,000 inputs/s" "$(fuzz_verdict "${from_seeds:-0}" "$seeds_frames")"
    row "$label, on the corpus grown by $grow inputs ($corpus_size inputs)" "${grown:-?} inputs/s" \
      "from the seeds ${from_seeds:-?} inputs/s" \
      "$(awk -v a="${grown:-0}" -v b="${from_seeds:-0}" 'BEGIN { if (b > 0) printf "%.2f x", a / b; else print "-" }')" \
      ">= 1,000 inputs/s" "$(fuzz_verdict "${grown:-0}" "$(frames_each 3)")"
  done
fi

# start_display WIDTHxHEIGHT: a private Xvfb with a black root and openbox;
# sets DISPLAY and XVFB_PID.
start_display() {
  local n
  for n in $(seq 141 199); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      Xvfb ":${n}" -screen 0 "${1}x24" -br -nolisten tcp >/dev/null 2>&1 &
      XVFB_PID=$!
      pids+=("$XVFB_PID")
      export DISPLAY=":${n}"
      for _ in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.05
      done
      openbox --sm-disable >/dev/null 2>&1 &
      pids+=("$!")
      for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
      done
      return 1
    fi
  done
  return 1
}

# CPU seconds (user + system, all threads) of a process.
cpu_seconds() {
  awk -v tck="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print ($12 + $13) / tck }' "/proc/$1/stat"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

desktop=1920x1080
start_display "$desktop"
desktop_server=$XVFB_PID

log "present, $desktop desktop (bench_present)"
"$bin/bench_present" --server-pid="$XVFB_PID" --label=" ($desktop screen)" --benchmark_min_time=2 --benchmark_color=false \
  | tee "$work/present.txt" >&2
grep -o '@row.*' "$work/present.txt" >>"$rows" || true

log "start-up, $desktop desktop: process start to the first frame on screen"
runs=7
[ "$quick" = 1 ] && runs=3
: >"$work/start_game"
: >"$work/start_floor"
for _ in $(seq 1 $runs); do
  # Alternate, so that a busy moment of the machine falls on both.
  "$bin/screen_watch" "$game" | awk '{ print $2 }' >>"$work/start_game"
  sleep 0.5
  "$bin/screen_watch" "$floor" | awk '{ print $2 }' >>"$work/start_floor"
  sleep 0.5
done
sg=$(median <"$work/start_game")
sf=$(median <"$work/start_floor")
row "Start-up to first frame on screen (median of $runs)" "$sg ms" "floor program $sf ms" \
  "$(awk -v a="$sg" -v b="$sf" 'BEGIN { printf "floor %+.0f ms", a - b }')" "<= floor + 100 ms" \
  "$(awk -v a="$sg" -v b="$sf" 'BEGIN { print (a <= b + 100) ? "met" : sprintf("%.0f ms over", a - b - 100) }')"

# idle_cpu SIZE SERVER_PID: 10 s of a four-player game waiting for a roll,
# then 10 s of the floor program, on the display of the given size.
idle_share() { # PID SERVER_PID: "own server" CPU shares of one core over 10 s
  local a b sa sb
  a=$(cpu_seconds "$1"); sa=$(cpu_seconds "$2")
  sleep 10
  b=$(cpu_seconds "$1"); sb=$(cpu_seconds "$2")
  awk -v a="$a" -v b="$b" -v sa="$sa" -v sb="$sb" 'BEGIN { printf "%.4f %.4f\n", (b - a) / 10, (sb - sa) / 10 }'
}
idle_cpu() {
  local size=$1 server=$2 gpid fpid win game_share game_server floor_share floor_server
  log "idle cost, $size screen: 10 s of a four-player game waiting for a roll"
  "$game" >/dev/null 2>&1 &
  gpid=$!
  pids+=("$gpid")
  win=""
  for _ in $(seq 1 200); do
    win=$(xdotool search --name '^Tumblewick$' 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.05
  done
  sleep 1
  # Four different picks: figures 0, 1, 2 and 3.
  xdotool windowfocus --sync "$win" key --delay 150 space Right space Right space Right space 2>/dev/null ||
    xdotool key --delay 150 space Right space Right space Right space
  sleep 2
  import -window root "$work/idle_game_$size.png" 2>/dev/null || true
  read -r game_share game_server < <(idle_share "$gpid" "$server")
  kill "$gpid" 2>/dev/null || true
  wait "$gpid" 2>/dev/null || true
  "$floor" >/dev/null 2>&1 &
  fpid=$!
  pids+=("$fpid")
  sleep 3
  read -r floor_share floor_server < <(idle_share "$fpid" "$server")
  kill "$fpid" 2>/dev/null || true
  wait "$fpid" 2>/dev/null || true
  row "Idle CPU, four players waiting for a roll, $size screen (own + X server)" \
    "$(awk -v a="$game_share" -v s="$game_server" 'BEGIN { printf "%.1f%% + %.1f%%", 100 * a, 100 * s }')" \
    "$(awk -v a="$floor_share" -v s="$floor_server" 'BEGIN { printf "floor program %.1f%% + %.1f%%", 100 * a, 100 * s }')" \
    "$(awk -v a="$game_share" -v b="$floor_share" 'BEGIN { printf "%.2f x floor", a / b }')" "<= 1.02 x floor" \
    "$(awk -v a="$game_share" -v b="$floor_share" 'BEGIN { print (a <= 1.02 * b) ? "met" : sprintf("%.2f x over", a / (1.02 * b)) }')"
  [ -f "$work/idle_game_$size.png" ] && cp "$work/idle_game_$size.png" "$root/$build/idle_game_$size.png"
  return 0
}
idle_cpu "$desktop" "$desktop_server"

small=640x480
start_display "$small"
log "present, $small screen (bench_present)"
"$bin/bench_present" --server-pid="$XVFB_PID" --label=" ($small screen)" --benchmark_min_time=2 --benchmark_color=false \
  | tee "$work/present_small.txt" >&2
grep -o '@row.*' "$work/present_small.txt" >>"$rows" || true
idle_cpu "$small" "$XVFB_PID"

if [ "$quick" = 0 ]; then
  # A whole game, its seed fixed and its length known from the headless twin;
  # no pause between frames, one key typed after each frame (fast_play.cpp).
  seed=30
  won=$("$bin/game_length" "$seed" | awk '{ print $2 }')
  frames=$((won + 300))
  log "memory, $small screen: peak RSS over a whole game of $frames frames (won at frame $won)"
  peak() {
    FAST_PLAY_SEED=$seed FAST_PLAY_FRAMES=$frames LD_PRELOAD="$bin/libfast_play.so" \
      /usr/bin/time -v "$1" 2>&1 >/dev/null | awk '/Maximum resident set size/ { print $NF }'
  }
  mg=$(peak "$game")
  mf=$(peak "$floor")
  row "Peak memory over a whole game ($frames frames)" "$(awk -v a="$mg" 'BEGIN { printf "%.1f MB", a / 1024 }')" \
    "$(awk -v a="$mf" 'BEGIN { printf "floor program %.1f MB", a / 1024 }')" \
    "$(awk -v a="$mg" -v b="$mf" 'BEGIN { printf "floor %+.1f MB", (a - b) / 1024 }')" "<= floor + 20 MB" \
    "$(awk -v a="$mg" -v b="$mf" 'BEGIN { d = (a - b) / 1024; print (d <= 20) ? "met" : sprintf("%.1f MB over", d - 20) }')"
fi

echo
echo "| Measure | Figure | Baseline (same run) | Ratio | Target | Verdict |"
echo "|---|---|---|---|---|---|"
sed 's/^@row //' "$rows" | awk -F'|' '{ printf "|"; for (i = 1; i <= NF; i++) printf " %s |", $i; print "" }'
