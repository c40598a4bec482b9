// The game's one pseudo-random generator: uniform values 0..32767.
// Where NextRandom's values come from is chosen at link time: the game links
// tw_random_plain (the generator alone), tests and tools link tw_random_taped
// (a tape handed out first, and an observer; see rules/random/tape.h).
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

// The generator's own next value, for the random sources.
int GeneratorRandom();
