#include <cstdio>

#include "control/character_select.h"
#include "resources/art/characters.h"
#include "resources/art/font.h"
#include "resources/art/names.h"
#include "resources/art/pictures.h"
#include "resources/art/style.h"

// One prompt per player still to choose. The game draws the highlighted arrow at
// x = 3 + 36 * figure, y = 175 inside the prompt, so figure i stands centred above it.
Image DrawSelectionPrompts() {
    Image img(400, 800, kBlack);
    char title[48];
    for (int p = 0; p < 4; ++p) {
        const int top = p * 200;
        img.Frame(0, top, 400, 200, pal::kNavy, 2);
        std::snprintf(title, sizeof title, "Player %d, choose your character", p + 1);
        DrawTextCentred(img, 200, top + 8, title, pal::kGold, 2);
        int y = top + 32;
        y = DrawWrapped(img, 14, y, 372,
                        "Left and Right: move the arrow.   Space: take the character above it.", pal::kWhite);
        y = DrawWrapped(img, 14, y, 372, "F1: the help pages.", pal::kWhite);
        if (p > 0) {
            y = DrawWrapped(img, 14, y + 4, 372,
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
            if (x < 2)
                x = 2;
            if (x + w > 398)
                x = 398 - w;
            DrawText(img, x, nameY, kCharacterNames[code], pal::kCream);
            img.Fill(centre - 12, top + 170, 25, 3, pal::kNavy);
            DrawCharacterFigure(img, centre - 8, top + 146, code, 0, 0, false);
        }
    }
    return img;
}
