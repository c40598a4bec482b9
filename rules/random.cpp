/*
 * Keeps the one engine behind the game's rolls; the Dice constructor takes a seed from
 * SeedFromSource and hands it to SeedRandom, which restarts the sequence.
 */
#include "rules/random.h"

#include <ctime>
#include <random>

namespace {

std::mt19937 engine;

uint32_t CalendarSeconds() {
    return static_cast<uint32_t>(std::time(nullptr));
}

SeedSource seedSource = CalendarSeconds;

}  // namespace

void SeedRandom(uint32_t seed) {
    engine.seed(seed);
}

int GeneratorRandom() {
    // The top 15 bits of a 32-bit draw: uniform over 0..32767.
    return static_cast<int>(engine() >> 17);
}

void SetSeedSource(SeedSource source) {
    seedSource = source ? source : CalendarSeconds;
}

uint32_t SeedFromSource() {
    return seedSource();
}
