#!/usr/bin/env bash
# Every test once more, built by clang, under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer in build-asan/, then a bounded
# libFuzzer run of the fuzz target in build-fuzz/ (clang), seeded from the
# replay scripts and simulated games, with the dictionary of script commands.
#   TW_FUZZ_RUNS   inputs for the libFuzzer run (default 200)
#   TW_NET_FUZZ_RUNS   inputs for the network message parser (default 200000)
#   TW_RELAY_FUZZ_RUNS inputs for the relay's path and envelope parsers (default 200000)
#   TW_JOURNAL_FUZZ_RUNS inputs for the journal reader (default 200000)
set -euo pipefail
cd "$(dirname "$0")/.."

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

clangxx="$(command -v clang++ || command -v clang++-14 || true)"
clangc="$(command -v clang || command -v clang-14 || true)"
# The sanitized build is the clang build of the whole suite, so the tests
# compile under both compilers; without clang it falls back to the default one.
compilers=()
if [ -n "$clangxx" ] && [ -n "$clangc" ]; then
  compilers=(-DCMAKE_C_COMPILER="$clangc" -DCMAKE_CXX_COMPILER="$clangxx")
fi
# A tree configured with another compiler is configured afresh.
if [ -f build-asan/CMakeCache.txt ] && [ -n "$clangxx" ] &&
   ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$clangxx\$" build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
if [ ! -f build-asan/build.ninja ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compilers[@]}" \
    -DTW_SANITIZE=address,undefined -DBUILD_TESTING=ON >/dev/null
fi
cmake --build build-asan
# The real-window tests leave leak checking to the headless ones (tests/xvfb/lib.sh says why).
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --repeat until-pass:3

runs="${TW_FUZZ_RUNS:-200}"
if [ -z "$clangxx" ] || [ -z "$clangc" ]; then
  echo "test_sanitized: no clang, so no libFuzzer run (the fuzz target's plain runner ran above)" >&2
  exit 0
fi
if [ ! -f build-fuzz/build.ninja ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$clangc" -DCMAKE_CXX_COMPILER="$clangxx" \
    -DTW_FUZZ_COVERAGE=ON -DTW_SANITIZE=address,undefined -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build build-fuzz --target tumblewick-fuzz tumblewick-fuzz-run tumblewick-sim tumblewick-net-fuzz tumblewick-net-fuzz-run \
  tumblewick-journal-fuzz tumblewick-journal-fuzz-run tumblewick-relay-fuzz tumblewick-relay-fuzz-run
# Seeds: the kept replays and simulated games; the dictionary spells the script commands.
bash tools/fuzz/make_seeds.sh build-fuzz build-fuzz/seeds
# A fresh working corpus each time: what a long run gathered elsewhere would
# be replayed first, in full, and no bound would hold.
rm -rf build-fuzz/corpus-test
mkdir -p build-fuzz/corpus-test
build-fuzz/tools/fuzz/tumblewick-fuzz -runs="$runs" -max_total_time=120 -seed=1 -max_len=4096 -print_final_stats=1 \
  -dict=tools/fuzz/tumblewick.dict \
  build-fuzz/corpus-test build-fuzz/seeds

# The network message parser, seeded with one message of every kind.
rm -rf build-fuzz/net-corpus-test build-fuzz/net-seeds
mkdir -p build-fuzz/net-corpus-test build-fuzz/net-seeds
build-fuzz/tools/net_fuzz/tumblewick-net-fuzz-run --write-corpus build-fuzz/net-seeds
build-fuzz/tools/net_fuzz/tumblewick-net-fuzz -runs="${TW_NET_FUZZ_RUNS:-200000}" -max_total_time=60 -seed=1 \
  -max_len=600 -print_final_stats=1 build-fuzz/net-corpus-test build-fuzz/net-seeds

# The journal reader, seeded with journals of every kind of record.
rm -rf build-fuzz/journal-corpus-test build-fuzz/journal-seeds
mkdir -p build-fuzz/journal-corpus-test build-fuzz/journal-seeds
build-fuzz/tools/journal_fuzz/tumblewick-journal-fuzz-run --write-corpus build-fuzz/journal-seeds
build-fuzz/tools/journal_fuzz/tumblewick-journal-fuzz -runs="${TW_JOURNAL_FUZZ_RUNS:-200000}" -max_total_time=60 \
  -seed=1 -max_len=2048 -print_final_stats=1 build-fuzz/journal-corpus-test build-fuzz/journal-seeds

# The relay's path and envelope parsers, seeded with every shape they take.
rm -rf build-fuzz/relay-corpus-test build-fuzz/relay-seeds
mkdir -p build-fuzz/relay-corpus-test build-fuzz/relay-seeds
build-fuzz/tools/relay_fuzz/tumblewick-relay-fuzz-run --write-corpus build-fuzz/relay-seeds
build-fuzz/tools/relay_fuzz/tumblewick-relay-fuzz -runs="${TW_RELAY_FUZZ_RUNS:-200000}" -max_total_time=60 -seed=1 \
  -max_len=1100 -print_final_stats=1 build-fuzz/relay-corpus-test build-fuzz/relay-seeds
