// The taped random source, linked into tests and tools (tw_random_taped),
// never into the game: a tape of raw values handed out before the
// generator's own, and an observer of every value handed out.
#pragma once

#include "rules/random.h"

// The tape: values 0..32767 handed out in order before the generator's own.
// It holds kRandomTapeCapacity values; TapePush returns false when full.
constexpr int kRandomTapeCapacity = 1 << 16;
bool TapePush(int value);
void TapeClear();
int TapeSize();

// Sees every value handed out (tape or generator), for traces and tests.
typedef void (*RandomObserver)(int value, void* user);
void SetRandomObserver(RandomObserver observer, void* user);
