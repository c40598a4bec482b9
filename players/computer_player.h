// Computer players: they read the records, as a person reads the screen, and
// answer with the keys a person would press, at a pace people can follow.
// Their choices come from players/planner.h; the only chance they use is a
// generator of their own, so a game's dice are the same whoever plays.
#pragma once

#include <cstdint>

namespace computer {

// Frames between two keys of a computer player (kFramePause each).
constexpr int kKeyGap = 4;

// The key the current player, if a computer, presses in this frame, or 0.
// Called once per frame, before the frame is drawn, through the key source
// this module installs (control/frame_keys.h).
int NextComputerKey();

// Back to the start of a game: the pace, the memory and the generator.
void ResetComputerPlayers();
// Another start for the computer players' own generator (tools vary it).
void SeedComputerPlayers(uint64_t seed);

}  // namespace computer
