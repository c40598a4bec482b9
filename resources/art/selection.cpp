#include <cstdio>

#include "control/character_select.h"
#include "resources/art/characters.h"
#include "resources/art/font.h"
#include "resources/art/pictures.h"

Image DrawSelectionPrompts() {
    Image img(400, 800, kBlack);
    char title[32];
    for (int p = 0; p < 4; ++p) {
        int top = p * 200;
        std::snprintf(title, sizeof title, "Player %d, choose", p + 1);
        DrawText(img, 10, top + 10, title, kWhite);
        for (int i = 0; i < 11; ++i) {
            DrawCharacterFigure(img, 3 + 36 * i + 4, top + 145, CharacterOfFigure(i), 0, 0, false);
        }
    }
    return img;
}
