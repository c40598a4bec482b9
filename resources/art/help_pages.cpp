#include <cstdio>

#include "resources/art/font.h"
#include "resources/art/pictures.h"

Image DrawHelpBackground() {
    Image img(640, 480, kBlack);
    constexpr const char* kLabels[6] = {"Dice", "Items", "Squares", "Duel", "Goal", "Back"};
    constexpr int kArrowY[6] = {25, 103, 181, 259, 337, 428};
    for (int i = 0; i < 6; ++i) {
        img.Frame(4, kArrowY[i], 44, 29, kWhite);
        DrawText(img, 6, kArrowY[i] + 10, kLabels[i], kWhite);
    }
    return img;
}

Image DrawHelpPage(int page) {
    Image img(540, 480, {20, 30, 60});
    char title[32];
    std::snprintf(title, sizeof title, "Help page %d", page);
    DrawText(img, 20, 20, title, kWhite, 2);
    return img;
}
