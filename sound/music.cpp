/*
 * Maps sound numbers to names and plays sound resources through PlaySoundA, music as a background
 * loop and cues to their end.
 */
#include "platform/mmsystem.h"
#include "sound/sounds.h"

const char* SoundName(int id) {
    static const char* const kRegionNames[8] = {
        "RegionMusic 0", "RegionMusic 1", "RegionMusic 2", "RegionMusic 3",
        "RegionMusic 4", "RegionMusic 5", "RegionMusic 6", "RegionMusic 7",
    };
    static const char* const kCueNames[9] = {
        "CoinCue",       "HitCue",  "FormLossCue", "ItemCue", "DuelNeutralCue",
        "JumpAcrossCue", "FormCue", "TrophyCue",   "WarpCue",
    };
    if (id == kVictoryMusic)
        return "VictoryMusic";
    if (id >= kRegionMusic0 && id < kRegionMusic0 + 8)
        return kRegionNames[id - kRegionMusic0];
    if (id == kMidSideMusic)
        return "MidSideMusic";
    if (id == kCornerMusic)
        return "CornerMusic";
    // The names must keep the order of the numbers: 158 - 155 = 3 gives "ItemCue".
    if (id >= kCoinCue && id <= kWarpCue)
        return kCueNames[id - kCoinCue];
    return nullptr;
}

void PlayMusic(int id) {
    PlaySoundA(MAKEINTRESOURCE(id), nullptr, SND_RESOURCE | SND_ASYNC | SND_LOOP);
}

void PlayCue(int id) {
    // Starting a cue stops looping music, which stays silent until PlayMusic is called again.
    PlaySoundA(MAKEINTRESOURCE(id), nullptr, SND_RESOURCE);
}
