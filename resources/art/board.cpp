#include <cstdio>

#include "resources/art/font.h"
#include "resources/art/pictures.h"

Image DrawBoardPicture() {
    Image img(480, 480, {40, 110, 60});
    // The ring: corners 60 x 60, sides 40 wide and 60 deep, square 0 at the bottom right.
    char label[12];
    for (int s = 0; s < 40; ++s) {
        int x, y, w, h;
        int side = s / 10, k = s % 10;
        if (k == 0) {
            w = h = 60;
            x = (side == 0 || side == 3) ? 420 : 0;
            y = (side == 0 || side == 1) ? 420 : 0;
        } else if (side == 0) {
            x = 420 - 40 * k, y = 420, w = 40, h = 60;
        } else if (side == 1) {
            x = 0, y = 420 - 40 * k, w = 60, h = 40;
        } else if (side == 2) {
            x = 20 + 40 * k, y = 0, w = 40, h = 60;
        } else {
            x = 420, y = 20 + 40 * k, w = 60, h = 40;
        }
        img.Fill(x, y, w, h, {230, 220, 190});
        img.Frame(x, y, w, h, kBlack);
        std::snprintf(label, sizeof label, "%d", s);
        DrawText(img, x + 3, y + 3, label, kBlack);
    }
    return img;
}
