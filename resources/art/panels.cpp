#include <cstdio>

#include "resources/art/font.h"
#include "resources/art/names.h"
#include "resources/art/pictures.h"

Image DrawPanelBackgrounds() {
    Image img(160, 1248, {120, 220, 220});
    for (int code = 0; code < 13; ++code) {
        int y = code * 96;
        if (code == 4)
            img.Fill(0, y, 160, 96, {30, 100, 100});
        if (code == 5)
            img.Fill(0, y, 160, 96, {240, 140, 40});
        img.Frame(0, y, 160, 96, kBlack);
        if (IsCharacter(code))
            DrawText(img, 20, y + 4, kCharacterNames[code], kBlack);
    }
    return img;
}

Image DrawNameStrips() {
    Image img(132, 299, {250, 240, 200});
    for (int code = 0; code < 13; ++code) {
        img.Frame(0, code * 23, 132, 23, kBlack);
        if (IsCharacter(code))
            DrawTextCentred(img, 66, code * 23 + 8, kCharacterNames[code], kBlack);
    }
    return img;
}

Image DrawDigits() {
    Image img(176, 16, kCyan);
    char label[2] = {0, 0};
    for (int d = 0; d < 10; ++d) {
        label[0] = static_cast<char>('0' + d);
        DrawText(img, d * 16 + 5, 4, label, kBlack);
    }
    img.Disc(168, 8, 6, {240, 200, 40});
    return img;
}

Image DrawItemIcons() {
    Image img(64, 80, kCyan);
    LetterCells(img, 16, 16, 4, 5, kBlack);
    return img;
}

Image DrawWinnerBanner() {
    Image img(240, 191, {120, 80, 60});
    img.Fill(50, 44, 140, 80, {250, 240, 200});
    img.Frame(50, 44, 140, 80, kBlack);
    DrawTextCentred(img, 120, 80, "wins the game!", kBlack);
    return img;
}
