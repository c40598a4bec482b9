// One game from a fresh start in this process: the platform, the game state
// and the dice tape put back, then the real WinMain to its end. Tools and
// tests attach their hooks in between.
#pragma once

#include <cstdint>

#include "platform/headless/headless.h"

namespace harness {

struct SessionOptions {
    bool seeded = false;  // else the generator is seeded from the time, as the game does
    uint32_t seed = 0;
    bool audio = true;        // false: no audio device
    bool composition = true;  // false: the calls happen, no pixels move
};

// Plans a set-up step to fail once. LoadImages refuses the game's last
// picture load, the only one whose result the game's set-up reports.
void PlanFailure(headless::FailPoint point);

// Reset everything and apply the options; hooks are cleared.
void BeginSession(const SessionOptions& options);
// Runs WinMain as the platform's main would; returns its result.
int RunWinMain();
// Detach every hook a tool may have set, so the next session starts clean.
void EndSession();

// 24-bit bottom-up BMP of a 640 x 480 0x00RRGGBB picture (black when null).
bool WriteBmp(const char* path, const uint32_t* pixels);

}  // namespace harness
