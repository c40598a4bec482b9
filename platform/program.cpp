#include "platform/program.h"

#include "platform/backend.h"
#include "platform/mmsystem.h"

namespace platform {
namespace {
ProgramHook programHook = nullptr;
bool fastForward = false;
int pendingLoop = 0;  // 0: nothing asked; -1: silence; else a looped sound
}  // namespace

void SetProgramHook(ProgramHook hook) {
    programHook = hook;
}

ProgramHook CurrentProgramHook() {
    return programHook;
}

void SetFastForward(bool on) {
    if (fastForward == on)
        return;
    fastForward = on;
    if (on) {
        pendingLoop = 0;
        return;
    }
    if (pendingLoop > 0)
        backend::PlaySound(pendingLoop, SND_RESOURCE | SND_ASYNC | SND_LOOP);
    else if (pendingLoop < 0)
        backend::PlaySound(-1, 0);
    pendingLoop = 0;
}

namespace {
PauseHook pauseHook = nullptr;
}

void SetPauseHook(PauseHook hook) {
    pauseHook = hook;
}

PauseHook CurrentPauseHook() {
    return pauseHook;
}

bool FastForward() {
    return fastForward;
}

bool DisplayCanOpen() {
    return backend::DisplayReachable();
}

// The sound the game would be hearing now, remembered while frames fly by.
bool SkipSound(int id, unsigned long flags) {
    if (!fastForward)
        return false;
    pendingLoop = (flags & SND_LOOP) && id > 0 ? id : -1;
    return true;
}

}  // namespace platform
