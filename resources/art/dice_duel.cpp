#include "resources/art/font.h"
#include "resources/art/pictures.h"

Image DrawDiceFaces() {
    Image img(160, 288, kBlack);
    for (int k = 0; k < 6; ++k) {
        int x = (k % 2) * 80, y = (k / 2) * 96;
        img.Gradient(x, y, 80, 96, {30, 60, 200}, {60, 230, 240});
    }
    LetterCells(img, 80, 96, 2, 3, kWhite);
    return img;
}

Image DrawDuelCards() {
    Image img(150, 150, kWhite);
    LetterCells(img, 50, 50, 3, 3, kBlack);
    return img;
}
