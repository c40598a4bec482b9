#include "resources/art/font.h"
#include "resources/art/icons.h"
#include "resources/art/names.h"
#include "resources/art/pictures.h"
#include "resources/art/style.h"

namespace {

constexpr int kPanelW = 160, kPanelH = 96;

// The band a name is lettered on, clear of the figure (top left) and the turn arrow (from x 135).
void NameBand(Image& img, int y, const char* name) {
    RoundPlate(img, 19, y + 1, 114, 22, 3, pal::kPaper);
    DrawTextCentred(img, 76, y + 4, name, pal::kInk, 2);
}

}  // namespace

Image DrawPanelBackgrounds() {
    Image img(kPanelW, 13 * kPanelH, pal::kPanelField);
    for (int code = 0; code < 13; ++code) {
        const int y = code * kPanelH;
        if (code == 4) {
            // A seat nobody has taken: a sunken tile in a darker gutter, so empty rows stacked one on
            // another stay four seats and never merge into one block.
            img.Fill(0, y, kPanelW, kPanelH, Darker(pal::kPanelEmpty, 36));
            RoundPlate(img, 4, y + 4, kPanelW - 8, kPanelH - 8, 4, pal::kPanelEmpty,
                       Darker(pal::kPanelEmpty, 40));
            img.HLine(8, y + kPanelH - 6, kPanelW - 16, Lighter(pal::kPanelEmpty, 30));
            continue;
        }
        if (code == 5) {
            img.Fill(0, y, kPanelW, kPanelH, pal::kPanelOrange);
            continue;
        }
        // A soft lower field keeps the rows of icons on the plain ground above it.
        img.Fill(0, y + 74, kPanelW, 20, Darker(pal::kPanelField, 24));
        img.HLine(0, y + 74, kPanelW, Lighter(pal::kPanelField, 60));
        img.Fill(0, y + 94, kPanelW, 2, pal::kPanelEmpty);
        if (IsCharacter(code))
            NameBand(img, y, kCharacterNames[code]);
        // The trophies row: eight places, each the outline of its trophy, so a player sees how far there
        // is to go; a trophy won is drawn over its place.
        for (int t = 0; t < 8; ++t) DrawTrophyPlace(img, 16 * t, y + 40, t, pal::kPanelField);
        // Softer than the ink of the count beside it, yet well clear of the field (about 6 : 1).
        DrawText(img, 84, y + 29, "coins", Darker(pal::kPanelField, 200));
    }
    return img;
}

Image DrawNameStrips() {
    Image img(132, 13 * 23, pal::kPaper);
    for (int code = 0; code < 13; ++code) {
        const int y = code * 23;
        if (!IsCharacter(code))
            continue;  // blank cells stay plain paper
        RoundPlate(img, 0, y, 132, 23, 4, pal::kGold, pal::kInk);
        img.HLine(4, y + 2, 124, Lighter(pal::kGold, 110));
        img.HLine(4, y + 21, 124, pal::kDarkGold);
        DrawTextCentred(img, 66, y + 3, kCharacterNames[code], pal::kInk, 2);
    }
    return img;
}

Image DrawDigits() {
    Image img(176, 16, pal::kPanelField);
    char digit[2] = {0, 0};
    for (int d = 0; d < 10; ++d) {
        digit[0] = static_cast<char>('0' + d);
        // Bold digits: the font at twice its size, with a pale rim so they read on any panel.
        Image cell(16, 16, pal::kPanelField);
        DrawText(cell, 3, 1, digit, pal::kInk, 2);
        img.Blit(cell, d * 16, 0);
    }
    DrawCoinIcon(img, 160, 0);
    return img;
}

Image DrawItemIcons() {
    Image img(64, 80, pal::kPanelField);
    for (int item = 1; item <= 9; ++item) {
        const int cell = item - 1;
        DrawItemIcon(img, (cell % 4) * 16, (cell / 4) * 16, item);
    }
    for (int t = 0; t < 8; ++t) {
        const int cell = 12 + t;
        DrawTrophyIcon(img, (cell % 4) * 16, (cell / 4) * 16, t);
    }
    // Cell 9: the mark of a seat the computer plays, a small screen with a face.
    // clang-format off
    constexpr const char* kComputerMark[16] = {
        "................",
        "..kkkkkkkkkkkk..",
        ".kEEEEEEEEEEEEk.",
        ".kEkkkkkkkkkkEk.",
        ".kEkBBBBBBBBkEk.",
        ".kEkBssBBssBkEk.",
        ".kEkBssBBssBkEk.",
        ".kEkBBBBBBBBkEk.",
        ".kEkBsBBBBsBkEk.",
        ".kEkBBssssBBkEk.",
        ".kEkkkkkkkkkkEk.",
        ".kEEEEEEEEEEEEk.",
        "..kkkkkEEkkkkk..",
        ".....kEEEEk.....",
        "....kkkkkkkk....",
        "................",
    };
    // clang-format on
    constexpr Image::PaletteEntry kMarkColours[] = {
        {'k', pal::kInk}, {'E', pal::kSilver}, {'B', pal::kNavy}, {'s', pal::kSky}};
    img.Stamp(16, 32, kComputerMark, 16, kMarkColours, 4);
    return img;
}

Image DrawWinnerBanner() {
    Image img(240, 191, pal::kNavy);
    // Back wall with stripes, a floor of boards.
    for (int x = 0; x < 240; x += 12) img.Fill(x, 0, 6, 150, Mix(pal::kPurple, pal::kNavy, 120));
    for (int x = 6; x < 240; x += 12) img.Fill(x, 0, 6, 150, Mix(pal::kPurple, pal::kNavy, 150));
    img.Fill(0, 150, 240, 41, pal::kBrown);
    for (int y = 150; y < 191; y += 8) img.HLine(0, y, 240, pal::kDarkBrown);
    for (int row = 0; row < 6; ++row) {
        for (int x = (row % 2) * 20; x < 240; x += 40) img.VLine(x, 151 + row * 8, 7, pal::kDarkBrown);
    }
    img.HLine(0, 149, 240, pal::kInk);
    // Curtains at both sides.
    for (int side = 0; side < 2; ++side) {
        const int x0 = side == 0 ? 0 : 212;
        img.Fill(x0, 0, 28, 150, pal::kRed);
        for (int k = 4; k < 28; k += 7) img.VLine(x0 + k, 0, 150, pal::kDarkRed);
        img.VLine(side == 0 ? 27 : 212, 0, 150, pal::kInk);
        img.Fill(x0, 96, 28, 6, pal::kGold);
        img.Frame(x0, 96, 28, 6, pal::kInk);
    }
    // Bunting across the top.
    constexpr Rgb kFlags[4] = {pal::kGold, pal::kRed, pal::kSky, pal::kGrass};
    img.Line(28, 6, 212, 6, pal::kInk);
    for (int i = 0; i < 12; ++i) {
        const int x = 32 + i * 15;
        const int tri[6] = {x, 7, x + 11, 7, x + 5, 19};
        img.Polygon(tri, 3, kFlags[i % 4]);
        img.Line(x, 7, x + 5, 19, pal::kInk);
        img.Line(x + 11, 7, x + 5, 19, pal::kInk);
    }
    // Sparkles on the wall.
    constexpr int kSparks[6][2] = {{40, 32}, {200, 30}, {44, 128}, {196, 124}, {34, 76}, {206, 80}};
    for (const auto& s : kSparks) Star(img, s[0], s[1], 4, 2, pal::kGold);
    // Caption box: the name strip lands at (58, 51), the message under it.
    Plate(img, 52, 43, 144, 70, pal::kPaper);
    img.Frame(55, 46, 138, 64, pal::kGold);
    DrawTextCentred(img, 124, 80, "wins the game!", pal::kInk, 2);
    DrawTextCentred(img, 124, 98, "All eight trophies", pal::kBrown);
    // Pedestal for the winner's token at (93, 130).
    Plate(img, 82, 158, 46, 12, pal::kGold);
    Plate(img, 76, 168, 58, 10, pal::kDarkGold);
    return img;
}
