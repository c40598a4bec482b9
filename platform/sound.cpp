#include "platform/backend.h"
#include "platform/media.h"
#include "platform/mmsystem.h"

using namespace platform;

BOOL PlaySoundA(LPCSTR sound, HMODULE, DWORD flags) {
    const Wave* wave = nullptr;
    int id = -1;
    if (sound != nullptr && (flags & SND_RESOURCE) == SND_RESOURCE && IS_INTRESOURCE(sound)) {
        id = static_cast<int>(reinterpret_cast<uintptr_t>(sound));
        wave = WaveResource(id);
    }
    // Names of files or aliases find nothing here: such a sound is skipped, and a null name just stops.
    return backend::PlaySound(id, wave, flags);
}
