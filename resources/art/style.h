// The game's one look: a small palette and the few framed shapes every picture is built from.
#pragma once

#include "resources/art/canvas.h"

namespace pal {
constexpr Rgb kInk = {28, 22, 38};  // every outline
constexpr Rgb kPaper = {250, 244, 226};
constexpr Rgb kCream = {238, 222, 186};
constexpr Rgb kTan = {206, 178, 132};
constexpr Rgb kBrown = {140, 92, 54};
constexpr Rgb kDarkBrown = {88, 56, 38};
constexpr Rgb kGrass = {104, 176, 74};
constexpr Rgb kLeaf = {56, 128, 62};
constexpr Rgb kPine = {34, 88, 60};
constexpr Rgb kWater = {58, 118, 196};
constexpr Rgb kSky = {124, 184, 232};
constexpr Rgb kNavy = {34, 44, 96};
constexpr Rgb kRed = {212, 60, 52};
constexpr Rgb kDarkRed = {134, 30, 44};
constexpr Rgb kOrange = {240, 142, 42};
constexpr Rgb kGold = {250, 204, 62};
constexpr Rgb kDarkGold = {186, 126, 30};
constexpr Rgb kPurple = {128, 76, 172};
constexpr Rgb kPink = {232, 122, 164};
constexpr Rgb kGrey = {118, 118, 132};
constexpr Rgb kSilver = {196, 200, 212};
constexpr Rgb kStone = {150, 144, 138};
constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kTeal = {40, 150, 150};
// Every die: its face runs from this blue at the top to this cyan at the bottom.
constexpr Rgb kDieTop = {36, 64, 196};
constexpr Rgb kDieBottom = {90, 214, 236};
// Everything copied opaque onto a player's panel (digits, coin, item and trophy icons, the panel
// figures) stands on this ground, so it melts into the panel field.
constexpr Rgb kPanelField = {112, 206, 212};
constexpr Rgb kPanelEmpty = {30, 96, 104};
constexpr Rgb kPanelOrange = {240, 146, 48};
// The tint of each form: its squares on the board, its item's row and its column in the help.
constexpr Rgb kFormTint[7] = {kCream,          {150, 214, 110}, {250, 170, 96}, {244, 128, 188},
                              {176, 220, 244}, {196, 160, 226}, {252, 226, 120}};
}  // namespace pal

// A filled box with a one-pixel ink outline and a lighter top-left, darker bottom-right edge.
void Plate(Image& img, int x, int y, int w, int h, Rgb face);
// Box with clipped corners (r pixels), outlined.
void RoundPlate(Image& img, int x, int y, int w, int h, int r, Rgb face, Rgb outline = pal::kInk);
// A five-pointed star centred on (cx, cy), outlined when outline is given.
void Star(Image& img, int cx, int cy, int outer, int inner, Rgb fill, const Rgb* outline = nullptr);
// Arrow head and shaft pointing from (x0, y0) to (x1, y1), thick strokes, for diagrams.
void ThickLine(Image& img, int x0, int y0, int x1, int y1, int thickness, Rgb c);
Rgb Lighter(Rgb c, int amount = 64);
Rgb Darker(Rgb c, int amount = 64);
