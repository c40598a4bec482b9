#include "resources/art/characters.h"

#include "resources/art/font.h"
#include "resources/manifest.h"

namespace {

// Body colour of each character code; 4 is the shared gold shield figure.
constexpr Rgb kBody[13] = {
    {214, 64, 52},  {64, 132, 214}, {70, 170, 80},  {150, 90, 200}, {232, 190, 40},
    {0, 0, 0},      {230, 130, 40}, {200, 80, 150}, {90, 90, 100},  {160, 110, 60},
    {40, 160, 160}, {120, 60, 40},  {60, 60, 150},
};
constexpr Rgb kGold = {232, 190, 40};
constexpr Rgb kGoldDark = {150, 110, 20};
constexpr Rgb kSkin = {250, 214, 170};
constexpr Rgb kInk = {24, 20, 28};
// A band of colour on the chest tells the forms apart.
constexpr Rgb kFormMark[7] = {{255, 255, 255}, {240, 60, 60},  {60, 200, 60}, {250, 230, 60},
                              {60, 120, 250},  {250, 140, 30}, {200, 60, 220}};

// pose 0 standing, 1 and 2 walking, 3 the vertical pose; hop poses 4 and 5.
void DrawBody(Image& img, int x, int y, int w, int h, int character, int form, int pose, bool left,
              bool shield) {
    Rgb body = shield ? kGold : kBody[character];
    Rgb skin = shield ? Mix(kGold, kWhite, 96) : kSkin;
    int cx = x + w / 2;
    int headR = w / 4;
    int lift = (pose == 3 || pose >= 4) ? 2 : 0;
    int headY = y + headR + 1 - lift;
    // Legs.
    int legTop = y + h - h / 4 - lift;
    int spread = pose == 1 ? 2 : pose == 2 ? -2 : 0;
    img.Fill(cx - 3 + spread, legTop, 2, h / 4, kInk);
    img.Fill(cx + 1 - spread, legTop, 2, h / 4, kInk);
    // Body.
    int bodyTop = headY + headR;
    img.Fill(cx - w / 4, bodyTop, w / 2 + 1, legTop - bodyTop, body);
    img.HLine(cx - w / 4, bodyTop + 2, w / 2 + 1, kFormMark[form]);
    // Arms up in the vertical and hop poses.
    if (pose >= 3) {
        img.VLine(cx - w / 4 - 1, bodyTop - 3, 4, skin);
        img.VLine(cx + w / 4 + 1, bodyTop - 3, 4, skin);
    }
    // Head with one eye towards the facing side.
    img.Disc(cx, headY, headR, skin);
    img.Set(cx + (left ? -2 : 2), headY - 1, kInk);
    img.Outline(x, y, w, h, kCyan, shield ? kGoldDark : kInk);
}

void FillCell(Image& img, int x, int y, int w, int h, Rgb c) {
    img.Fill(x, y, w, h, c);
}

}  // namespace

void DrawCharacterFigure(Image& image, int x, int y, int character, int form, int frame, bool shield) {
    Image cell(16, 24, kCyan);
    DrawBody(cell, 0, 0, 16, 24, character, form, frame == 0 ? 0 : 1, false, shield);
    image.Blit(cell, x, y, &kCyan);
}

Image DrawTokenSheet(int character, bool shield) {
    Image sheet(kSheetSize, kSheetSize, kWhite);
    FillCell(sheet, 0, 0, kSheetColumns * kSheetCellWidth, kSheetRows * kSheetCellHeight, kCyan);
    for (int form = 0; form < kSheetRows; ++form) {
        for (int col = 0; col < kSheetColumns; ++col) {
            DrawBody(sheet, col * kSheetCellWidth, form * kSheetCellHeight, kSheetCellWidth, kSheetCellHeight,
                     character, form, col % 4, col >= 4, shield);
        }
    }
    return sheet;
}

Image DrawFigureStrip(int character) {
    const bool withShieldRows = character >= 6;
    Image strip(32, withShieldRows ? 336 : 168, kCyan);
    const bool gold = character == kSharedShieldFigure;
    for (int row = 0; row < (withShieldRows ? 14 : 7); ++row) {
        for (int frame = 0; frame < 2; ++frame) {
            DrawCharacterFigure(strip, frame * 16, row * 24, character, row % 7, frame, gold || row >= 7);
        }
    }
    return strip;
}

void DrawHopRow(Image& sheet, int y, int character, bool shield) {
    for (int col = 0; col < kSheetColumns; ++col) {
        int form = (col / 2) % 2 == 0 ? 3 : 5;
        DrawBody(sheet, col * kSheetCellWidth, y, kSheetCellWidth, kSheetCellHeight, character, form,
                 4 + col % 2, col >= 4, shield);
    }
}

Image DrawHopSheet(bool shield) {
    Image sheet(kSheetSize, kSheetSize, kWhite);
    FillCell(sheet, 0, 0, kSheetColumns * kSheetCellWidth, kSheetRows * kSheetCellHeight, kCyan);
    for (int row = 0; row < 7; ++row) DrawHopRow(sheet, row * kSheetCellHeight, row + 6, shield);
    return sheet;
}
