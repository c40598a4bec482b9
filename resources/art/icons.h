// The small pictures the game explains itself with: items, trophies, the coin, and the emblem of
// every kind of square. Each is 16 x 16, drawn over whatever ground is there, at any whole scale.
#pragma once

#include "resources/art/canvas.h"

void DrawItemIcon(Image& img, int x, int y, int item, int scale = 1);      // item 1..9
void DrawTrophyIcon(Image& img, int x, int y, int trophy, int scale = 1);  // trophy 0..7
// The place of a trophy not yet won: the trophy's outline alone, in a tone of the ground it lies on.
void DrawTrophyPlace(Image& img, int x, int y, int trophy, Rgb ground);
// The form's emblem cut down to 6 x 6, for the corner of a panel figure; form 1..6.
constexpr int kFormBadgeSize = 6;
void DrawFormBadge(Image& img, int x, int y, int form);
void DrawCoinIcon(Image& img, int x, int y, int scale = 1);

enum class Emblem {
    kStart,
    kChance,
    kHazard,
    kDuel,
    kShortcut,
    kBack,
    kRandomJump,
    kGift,
};
void DrawEmblem(Image& img, int x, int y, Emblem emblem, int scale = 1);

// Names the help pages and the board share.
extern const char* const kItemNames[10];  // by item code, [0] unused
extern const char* const kFormNames[7];
extern const char* const kTrophyNames[8];
