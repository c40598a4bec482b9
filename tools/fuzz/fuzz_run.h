// One fuzz input played from start-up through the real frame loop, with
// every frame checked; the game is put back between inputs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/harness/invariants.h"

namespace fuzz {

// Frames one input may run before the game is ended: keeps every input fast.
// Composing pixels costs far more a frame, so such inputs get fewer.
constexpr int kMaxFramesPerInput = 1200;
constexpr int kMaxComposedFramesPerInput = 300;

// False with the broken invariant.
bool Play(const uint8_t* data, size_t size, harness::Violation* violation);

// Inputs played and their frames since the process started: what an input
// costs grows with the frames it plays.
struct Played {
    long long inputs = 0, frames = 0;
};
Played PlayedSoFar();

}  // namespace fuzz
