// PlaySoundA over the embedded wave resources.
#pragma once

#include "platform/win32.h"

#define SND_SYNC 0x00000000u
#define SND_ASYNC 0x00000001u
#define SND_NODEFAULT 0x00000002u
#define SND_LOOP 0x00000008u
#define SND_RESOURCE 0x00040004u

// With SND_RESOURCE, `sound` is MAKEINTRESOURCE(id) of a wave resource.
// Starting any sound ends the one that plays. Without SND_ASYNC the call
// returns when the sound has ended (at once when it cannot play).
BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
