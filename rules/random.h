// The game's one pseudo-random generator: uniform values 0..32767.
// Tests and tools can queue a tape of raw values that is handed out first.
#pragma once

#include <cstdint>

constexpr int kRandomMax = 32767;

void SeedRandom(uint32_t seed);
int NextRandom();

// Where the seed comes from when the Dice is built: the calendar time in
// whole seconds unless a tool sets a source of its own (null restores it).
typedef uint32_t (*SeedSource)();
void SetSeedSource(SeedSource source);
uint32_t SeedFromSource();

// The tape: values 0..32767 handed out in order before the generator's own.
// It holds kRandomTapeCapacity values; TapePush returns false when full.
constexpr int kRandomTapeCapacity = 1 << 16;
bool TapePush(int value);
void TapeClear();
int TapeSize();

// Sees every value handed out (tape or generator), for traces and tests.
typedef void (*RandomObserver)(int value, void* user);
void SetRandomObserver(RandomObserver observer, void* user);
