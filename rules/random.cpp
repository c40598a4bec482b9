#include "rules/random.h"

#include <ctime>
#include <random>

namespace {

std::mt19937 engine;

// A ring, so that a tool can keep feeding it while the game reads.
int tape[kRandomTapeCapacity];
int tapeHead = 0;
int tapeCount = 0;

RandomObserver observer = nullptr;
void* observerUser = nullptr;

uint32_t CalendarSeconds() {
    return static_cast<uint32_t>(std::time(nullptr));
}

SeedSource seedSource = CalendarSeconds;

}  // namespace

void SeedRandom(uint32_t seed) {
    engine.seed(seed);
}

int NextRandom() {
    int value;
    if (tapeCount > 0) {
        value = tape[tapeHead];
        tapeHead = (tapeHead + 1) % kRandomTapeCapacity;
        --tapeCount;
    } else {
        // The top 15 bits of a 32-bit draw: uniform over 0..32767.
        value = static_cast<int>(engine() >> 17);
    }
    if (observer)
        observer(value, observerUser);
    return value;
}

void SetSeedSource(SeedSource source) {
    seedSource = source ? source : CalendarSeconds;
}

uint32_t SeedFromSource() {
    return seedSource();
}

bool TapePush(int value) {
    if (tapeCount == kRandomTapeCapacity)
        return false;
    // A value outside the generator's range would put a roll outside 1..sides.
    if (value < 0)
        value = 0;
    if (value > kRandomMax)
        value = kRandomMax;
    tape[(tapeHead + tapeCount) % kRandomTapeCapacity] = value;
    ++tapeCount;
    return true;
}

void TapeClear() {
    tapeHead = tapeCount = 0;
}

int TapeSize() {
    return tapeCount;
}

void SetRandomObserver(RandomObserver newObserver, void* user) {
    observer = newObserver;
    observerUser = user;
}
