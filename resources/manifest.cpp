/*
 * Holds the fixed tables of the program's pictures and sounds and looks rows up in them. A caller
 * either walks a whole table through a span or asks for one number and gets a pointer to its row,
 * or null. The rows are constants with static lifetime, so spans and pointers stay valid for the
 * whole run and are never freed. Picture and sound numbers do not overlap, but a lookup searches
 * only its own table.
 */
#include "resources/manifest.h"

namespace {

constexpr BitmapUse S = BitmapUse::kSurface;
// Every T row below shares one sheet layout, while S rows differ in size and grid.
constexpr BitmapUse T = BitmapUse::kTexture;

// In an S row the cells fill the picture exactly: 136 has 13 rows of 96, which make 1248. The
// cells of a T sheet cover only 184 x 203 of its 256 x 256. A picture's number does not follow
// from the character's: sheet 127 is character 1 and 129 is character 0. Sheets 136 and 164 are
// indexed by character, and their rows 4 and 5 must stay in place so that characters 6 to 12 keep
// their own rows.
constexpr BitmapEntry kBitmaps[] = {
    {112, 240, 191, 240, 191, 1, 1, S,
     "winner banner: a room with a caption box, name strip lands at (58,51)"},
    {113, 480, 480, 480, 480, 1, 1, S, "the board: a ring of 40 squares around the regions' artwork"},
    {114, 176, 16, 16, 16, 11, 1, S, "digits 0 to 9 and the coin"},
    {115, 256, 256, 23, 29, 8, 7, T,
     "markers (rows 0-1) and hop pictures of characters 0-3 and their shield"},
    {116, 160, 288, 80, 96, 2, 3, S, "dice faces 1 to 6"},
    {117, 150, 150, 50, 50, 3, 3, S, "duel cards 1 to 6, the double six, two blank"},
    {118, 540, 480, 540, 480, 1, 1, S, "help page 0: the way back"},
    {119, 540, 480, 540, 480, 1, 1, S, "help page 1: dice and controls"},
    {120, 540, 480, 540, 480, 1, 1, S, "help page 4: the duel"},
    {121, 540, 480, 540, 480, 1, 1, S, "help page 2: the items and the penalty"},
    {122, 640, 480, 640, 480, 1, 1, S, "help background with the six page icons"},
    {123, 540, 480, 540, 480, 1, 1, S, "help page 5: the objective"},
    {124, 540, 480, 540, 480, 1, 1, S, "help page 3: the squares"},
    {125, 400, 800, 400, 200, 1, 4, S, "selection prompts for players 1 to 4"},
    {126, 64, 80, 16, 16, 4, 5, S, "items 1-9, three plain cells, trophies 0-7"},
    {127, 256, 256, 23, 29, 8, 7, T, "token sheet of character 1"},
    {128, 32, 168, 16, 24, 2, 7, S, "figure strip of character 1"},
    {129, 256, 256, 23, 29, 8, 7, T, "token sheet of character 0"},
    {130, 256, 256, 23, 29, 8, 7, T, "shield token sheet of characters 0-3"},
    {131, 256, 256, 23, 29, 8, 7, T, "token sheet of character 3"},
    {132, 256, 256, 23, 29, 8, 7, T, "token sheet of character 2"},
    {135, 32, 168, 16, 24, 2, 7, S, "shield figure strip of characters 0-3"},
    {136, 160, 1248, 160, 96, 1, 13, S, "panel backgrounds by character; 4 empty, 5 orange"},
    {137, 32, 168, 16, 24, 2, 7, S, "figure strip of character 3"},
    {138, 32, 168, 16, 24, 2, 7, S, "figure strip of character 2"},
    {139, 32, 168, 16, 24, 2, 7, S, "figure strip of character 0"},
    {141, 256, 256, 23, 29, 8, 7, T, "token sheet of character 6"},
    {142, 256, 256, 23, 29, 8, 7, T, "token sheet of character 7"},
    {143, 256, 256, 23, 29, 8, 7, T, "token sheet of character 8"},
    {144, 256, 256, 23, 29, 8, 7, T, "token sheet of character 9"},
    {145, 256, 256, 23, 29, 8, 7, T, "shield token sheet of character 6"},
    {146, 256, 256, 23, 29, 8, 7, T, "shield token sheet of character 7"},
    {147, 256, 256, 23, 29, 8, 7, T, "shield token sheet of character 8"},
    {148, 256, 256, 23, 29, 8, 7, T, "shield token sheet of character 9"},
    {149, 32, 336, 16, 24, 2, 14, S, "figure strip of character 6 with its shield rows"},
    {150, 256, 256, 23, 29, 8, 7, T, "hop sheet of characters 6-12"},
    {151, 256, 256, 23, 29, 8, 7, T, "shield hop sheet of characters 6-12"},
    {152, 32, 336, 16, 24, 2, 14, S, "figure strip of character 9 with its shield rows"},
    {153, 32, 336, 16, 24, 2, 14, S, "figure strip of character 7 with its shield rows"},
    {154, 32, 336, 16, 24, 2, 14, S, "figure strip of character 8 with its shield rows"},
    {164, 132, 299, 132, 23, 1, 13, S, "name strips by character; 4 and 5 blank"},
    {165, 256, 256, 23, 29, 8, 7, T, "token sheet of character 10"},
    {166, 256, 256, 23, 29, 8, 7, T, "token sheet of character 11"},
    {167, 256, 256, 23, 29, 8, 7, T, "token sheet of character 12"},
    {168, 32, 336, 16, 24, 2, 14, S, "figure strip of character 10 with its shield rows"},
    {169, 32, 336, 16, 24, 2, 14, S, "figure strip of character 11 with its shield rows"},
    {170, 32, 336, 16, 24, 2, 14, S, "figure strip of character 12 with its shield rows"},
    {171, 256, 256, 23, 29, 8, 7, T, "shield token sheet of character 10"},
    {172, 256, 256, 23, 29, 8, 7, T, "shield token sheet of character 11"},
    {173, 256, 256, 23, 29, 8, 7, T, "shield token sheet of character 12"},
};

// The 8-bit cues and one 16-bit cue carry a `fact` chunk, so every reader meets one.
constexpr WaveEntry kWaves[] = {
    {101, "VictoryMusic", 16, 44100, 2589, false},  {102, "RegionMusic 0", 16, 44100, 1428, false},
    {103, "RegionMusic 1", 16, 44100, 427, false},  {104, "RegionMusic 2", 16, 44100, 1268, false},
    {105, "RegionMusic 3", 16, 44100, 1278, false}, {106, "RegionMusic 4", 16, 44100, 638, false},
    {107, "RegionMusic 5", 16, 44100, 638, false},  {108, "RegionMusic 6", 16, 44100, 800, false},
    {109, "RegionMusic 7", 16, 44100, 846, false},  {110, "MidSideMusic", 16, 44100, 1912, false},
    {111, "CornerMusic", 16, 44100, 858, false},    {155, "CoinCue", 8, 11025, 98, true},
    {156, "HitCue", 16, 44100, 325, false},         {157, "FormLossCue", 16, 44100, 73, true},
    {158, "ItemCue", 16, 44100, 313, false},        {159, "DuelNeutralCue", 16, 44100, 46, false},
    {160, "JumpAcrossCue", 8, 11025, 73, true},     {161, "FormCue", 8, 11025, 88, true},
    {162, "TrophyCue", 16, 44100, 318, false},      {163, "WarpCue", 16, 44100, 268, false},
};

}  // namespace

// The span takes its length from the array, so an added row reaches callers without a count to
// update.
std::span<const BitmapEntry> AllBitmaps() {
    return kBitmaps;
}
// Rows give playing time, and samples() turns it into a rounded count: CoinCue, 98 centiseconds at
// 11025, comes to 10804.5 and counts as 10805.
std::span<const WaveEntry> AllWaves() {
    return kWaves;
}

// Scans from the top and returns the first match, so a duplicate number would hide the later row.
// A number in a gap, such as 133, or one that belongs to a sound, such as 155, gives null, which
// the caller must test for.
const BitmapEntry* FindBitmapEntry(int id) {
    for (const BitmapEntry& b : kBitmaps) {
        if (b.id == id)
            return &b;
    }
    return nullptr;
}

const WaveEntry* FindWaveEntry(int id) {
    // The loop variable has to be a reference: the address returned must be that of the table row,
    // not of a copy that dies with the loop.
    for (const WaveEntry& w : kWaves) {
        if (w.id == id)
            return &w;
    }
    return nullptr;
}
