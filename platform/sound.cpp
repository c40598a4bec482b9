#include "platform/backend.h"
#include "platform/mmsystem.h"

namespace platform {
bool SkipSound(int id, unsigned long flags);  // platform/program.cpp
}

BOOL PlaySoundA(LPCSTR sound, HMODULE, DWORD flags) {
    int id = -1;
    if (sound != nullptr && (flags & SND_RESOURCE) == SND_RESOURCE && IS_INTRESOURCE(sound))
        id = static_cast<int>(reinterpret_cast<uintptr_t>(sound));
    if (platform::SkipSound(id, flags))
        return TRUE;
    // Names of files or aliases find nothing here: such a sound is skipped.
    return platform::backend::PlaySound(id, flags);
}
