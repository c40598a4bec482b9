// What the web backend takes from the build it is linked into: the game for
// players, or the taped build the browser tests drive.
#pragma once

#include "platform/backend.h"

namespace platform::web {

// A set-up step the page planned to refuse (for LoadImages, the load of one
// picture); always false for players.
bool PlannedRefusal(SetupStep step, int picture);

}  // namespace platform::web
