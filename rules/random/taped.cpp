#include "rules/random/tape.h"

namespace {

// A ring, so that a tool can keep feeding it while the game reads.
int tape[kRandomTapeCapacity];
int tapeHead = 0;
int tapeCount = 0;

RandomObserver observer = nullptr;
void* observerUser = nullptr;

}  // namespace

int NextRandom() {
    int value;
    if (tapeCount > 0) {
        value = tape[tapeHead];
        tapeHead = (tapeHead + 1) % kRandomTapeCapacity;
        --tapeCount;
    } else {
        value = GeneratorRandom();
    }
    if (observer)
        observer(value, observerUser);
    return value;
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
