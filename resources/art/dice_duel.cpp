#include <algorithm>
#include <cstdio>

#include "resources/art/font.h"
#include "resources/art/icons.h"
#include "resources/art/pictures.h"
#include "resources/art/style.h"

namespace {

constexpr Rgb kDieTop = pal::kDieTop;
constexpr Rgb kDieBottom = pal::kDieBottom;

// Pip places on a 3 x 3 grid, by face.
constexpr const char* kPips[6] = {
    "....#....", "#.......#", "#...#...#", "#.#...#.#", "#.#.#.#.#", "#.##.##.#",
};

// A pip too small for the star polygon: the same five points, drawn pixel by pixel.
void SmallStar(Image& img, int cx, int cy) {
    // clang-format off
    constexpr const char* kRows[4] = {
        "..y..",
        "yyyyy",
        ".yyy.",
        ".y.y.",
    };
    // clang-format on
    constexpr Image::PaletteEntry kColours[] = {{'y', pal::kGold}};
    img.Stamp(cx - 2, cy - 2, kRows, 4, kColours, 1);
}

}  // namespace

// Every die of the game, large or small, is this one: a blue-to-cyan face with cut corners in an ink
// rim, gold star pips kept clear of the rim at every size, and nothing drawn past the cut corners.
void DrawDieFace(Image& img, int x, int y, int w, int h, int value) {
    const int r = std::max(2, w / 10);
    RoundPlate(img, x, y, w, h, r + 1, pal::kInk, pal::kInk);
    Image face(w - 4, h - 4, kCyan);
    face.Gradient(0, 0, w - 4, h - 4, kDieTop, kDieBottom);
    // Soft shine at the top-left corner.
    face.HLine(r, 1, w / 3, Lighter(kDieTop, 80));
    face.VLine(1, r, h / 3, Lighter(kDieTop, 80));
    for (int row = 0; row < h - 4; ++row) {
        const int inset = row < r ? r - row : row >= h - 4 - r ? row - (h - 5 - r) : 0;
        for (int i = 0; i < inset; ++i) {
            face.Set(i, row, kCyan);
            face.Set(w - 5 - i, row, kCyan);
        }
    }
    img.Blit(face, x + 2, y + 2, &kCyan);
    const Rgb ink = pal::kInk;
    // Star size by die size; a pip and its ink stay two pixels inside the face and off its neighbours.
    const bool small = w < 28;
    const int outer = small ? 2 : w >= 40 ? w / 7 : 4, inner = small ? 1 : w >= 40 ? w / 16 + 1 : 2;
    const int reach = outer + (small ? 1 : 3);
    const int dx = std::min(w * 27 / 100, (w - 4) / 2 - reach),
              dy = std::min(h * 26 / 100, (h - 4) / 2 - reach);
    for (int k = 0; k < 9; ++k) {
        if (kPips[value - 1][k] != '#')
            continue;
        const int px = x + w / 2 + (k % 3 - 1) * dx;
        const int py = y + h / 2 + (k / 3 - 1) * dy;
        if (small)
            SmallStar(img, px, py);
        else
            Star(img, px, py, outer, inner, pal::kGold, &ink);
    }
}

// A card says only which face the opponent turned: what it brings depends on the form and the hidden
// die, so the payouts are told on the duel's help page, never promised here.
void DrawDuelCard(Image& img, int x, int y, int face) {
    if (face == 7) {
        // The double six: two sixes.
        RoundPlate(img, x, y, 50, 50, 4, pal::kDarkRed);
        DrawDieFace(img, x + 4, y + 10, 20, 28, 6);
        DrawDieFace(img, x + 26, y + 10, 20, 28, 6);
        return;
    }
    constexpr Rgb kHeads[6] = {pal::kGrey, pal::kGrass, pal::kWater, pal::kPurple, pal::kOrange, pal::kRed};
    RoundPlate(img, x, y, 50, 50, 4, pal::kPaper);
    img.Fill(x + 3, y + 3, 44, 30, kHeads[face - 1]);
    img.Frame(x + 3, y + 3, 44, 30, pal::kInk);
    char text[8];
    std::snprintf(text, sizeof text, "%d", face);
    DrawTextOutlined(img, x + 25 - TextWidth(text, 3) / 2, y + 8, text, pal::kWhite, pal::kInk, 3);
    // The face again as pips, in a row under the numeral.
    const int gap = 6, left = x + 25 - (face * gap - 2) / 2;
    for (int k = 0; k < face; ++k) {
        img.Fill(left + k * gap, y + 38, 4, 4, kHeads[face - 1]);
        img.Frame(left + k * gap, y + 38, 4, 4, pal::kInk);
    }
}

Image DrawDiceFaces() {
    Image img(160, 288, pal::kInk);
    for (int k = 0; k < 6; ++k) DrawDieFace(img, (k % 2) * 80, (k / 2) * 96, 80, 96, k + 1);
    return img;
}

Image DrawDuelCards() {
    Image img(150, 150, pal::kWhite);
    for (int face = 1; face <= 7; ++face) {
        const int cell = face - 1;
        img.Fill((cell % 3) * 50, (cell / 3) * 50, 50, 50, pal::kInk);
        DrawDuelCard(img, (cell % 3) * 50, (cell / 3) * 50, face);
    }
    return img;
}
