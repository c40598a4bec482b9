#include <cstdio>
#include <vector>

#include "control/character_select.h"
#include "resources/art/characters.h"
#include "resources/art/font.h"
#include "resources/art/names.h"
#include "resources/art/pictures.h"
#include "resources/art/style.h"

namespace {

// The prompt is copied opaque at (200, 140) over the board, which stands at (160, 0) and never changes
// while players choose. Its outer 20 columns lie over the ring (the inner ends of squares 13-17 and the
// stands of 33-37), so there the prompt carries the board's own pixels and the squares stay whole.
constexpr int kPromptX = 200 - 160, kPromptY = 140, kRing = 20;

// Where the prompt is its own dark box: between the ring strips, and on two tabs over the ring for the
// outermost figures, which stand above arrows the game draws at fixed places.
bool InBox(int x, int y) {
    if (x >= kRing && x < 400 - kRing)
        return true;
    const bool figureRow = y >= 122 && y < 178;
    return figureRow && x < 394;  // the right tab is narrower: the last figure stands further in
}

}  // namespace

// One prompt per player still to choose. The game draws the highlighted arrow at
// x = 3 + 36 * figure, y = 175 inside the prompt, so figure i stands centred above it.
Image DrawSelectionPrompts() {
    const Image board = DrawBoardPicture();
    Image img(400, 800, kBlack);
    char title[48];
    for (int p = 0; p < 4; ++p) {
        const int top = p * 200;
        // The ring where it shows, then a two-pixel navy frame round the box's own outline.
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 400; ++x) {
                if (!InBox(x, y)) {
                    img.Set(x, top + y, board.At(kPromptX + x, kPromptY + y));
                    continue;
                }
                bool edge = false;
                for (int dy = -2; dy <= 2 && !edge; ++dy) {
                    for (int dx = -2; dx <= 2 && !edge; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        edge = nx < 0 || ny < 0 || nx >= 400 || ny >= 200 || !InBox(nx, ny);
                    }
                }
                if (edge)
                    img.Set(x, top + y, pal::kNavy);
            }
        }
        std::snprintf(title, sizeof title, "Player %d, choose your character", p + 1);
        DrawTextCentred(img, 200, top + 8, title, pal::kGold, 2);
        constexpr int kTextX = kRing + 8, kTextW = 400 - 2 * kTextX;
        int y = top + 32;
        y = DrawWrapped(img, kTextX, y, kTextW,
                        "Left and Right: move the arrow.   Space: take the character above it.", pal::kWhite);
        y = DrawWrapped(img, kTextX, y, kTextW, "F1: the help pages.", pal::kWhite);
        if (p > 0) {
            y = DrawWrapped(img, kTextX, y + 4, kTextW,
                            "Taking a character someone already has ends the choosing: the game then starts "
                            "with the players who have chosen so far.",
                            pal::kSky);
        }
        // Names alternate between two rows so that long ones have room.
        for (int i = 0; i < 11; ++i) {
            const int centre = 3 + 36 * i + 11;
            const int code = CharacterOfFigure(i);
            const int nameY = top + 126 + (i % 2) * 10;
            img.VLine(centre, nameY + 9, top + 145 - (nameY + 9), pal::kNavy);
            const int w = TextWidth(kCharacterNames[code]);
            int x = centre - w / 2;
            if (x < 3)
                x = 3;
            if (x + w > 392)
                x = 392 - w;
            DrawText(img, x, nameY, kCharacterNames[code], pal::kCream);
            img.Fill(centre - 12, top + 170, 25, 3, pal::kNavy);
            DrawCharacterFigure(img, centre - 8, top + 146, code, 0, 0, false);
        }
    }
    return img;
}
