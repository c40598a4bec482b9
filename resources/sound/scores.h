// One score per sound: fills a track of the sound's exact length.
#pragma once

#include "resources/sound/synth.h"

// False for a number with no score.
bool PlayScore(int id, Track& track);
// The music loops; a track for it must be circular.
bool IsLoopedScore(int id);
