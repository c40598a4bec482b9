/*
 * Turns a bitmap id into a freshly drawn picture. A constant table pairs ids with argument-free
 * drawing functions, and DrawBitmap runs the matching one, then holds the result to the size in
 * the manifest. An id that can't be drawn, or a picture of the wrong size, ends the program, so
 * callers get no error value to test. LetterCells is separate: it overlays a numbered grid on an
 * image the caller owns.
 */
#include <cstdio>
#include <cstdlib>

#include "resources/art/characters.h"
#include "resources/art/font.h"
#include "resources/art/pictures.h"
#include "resources/manifest.h"

namespace {

struct Source {
    int id;
    Image (*draw)();
};

// Arguments become template parameters so that each variant fits the plain function pointer in
// Source.
template <int Character, bool Shield>
Image Tokens() {
    return DrawTokenSheet(Character, Shield);
}
template <int Character>
Image Strip() {
    return DrawFigureStrip(Character);
}
template <int Page>
Image Help() {
    return DrawHelpPage(Page);
}
template <bool Shield>
Image Hops() {
    return DrawHopSheet(Shield);
}
Image Board() {
    return DrawBoardPicture();
}

// Ids needn't follow page or character order: 120 is help page 4, 121 page 2.
constexpr Source kSources[] = {
    {112, DrawWinnerBanner},
    {113, Board},
    {114, DrawDigits},
    {115, DrawMarkerSheet},
    {116, DrawDiceFaces},
    {117, DrawDuelCards},
    {118, Help<0>},
    {119, Help<1>},
    {120, Help<4>},
    {121, Help<2>},
    {122, DrawHelpBackground},
    {123, Help<5>},
    {124, Help<3>},
    {125, DrawSelectionPrompts},
    {126, DrawItemIcons},
    {127, Tokens<1, false>},
    {128, Strip<1>},
    {129, Tokens<0, false>},
    {130, Tokens<kSharedShieldFigure, true>},
    {131, Tokens<3, false>},
    {132, Tokens<2, false>},
    {135, Strip<kSharedShieldFigure>},
    {136, DrawPanelBackgrounds},
    {137, Strip<3>},
    {138, Strip<2>},
    {139, Strip<0>},
    {141, Tokens<6, false>},
    {142, Tokens<7, false>},
    {143, Tokens<8, false>},
    {144, Tokens<9, false>},
    {145, Tokens<6, true>},
    {146, Tokens<7, true>},
    {147, Tokens<8, true>},
    {148, Tokens<9, true>},
    {149, Strip<6>},
    {150, Hops<false>},
    {151, Hops<true>},
    {152, Strip<9>},
    {153, Strip<7>},
    {154, Strip<8>},
    {164, DrawNameStrips},
    {165, Tokens<10, false>},
    {166, Tokens<11, false>},
    {167, Tokens<12, false>},
    {168, Strip<10>},
    {169, Strip<11>},
    {170, Strip<12>},
    {171, Tokens<10, true>},
    {172, Tokens<11, true>},
    {173, Tokens<12, true>},
};

}  // namespace

Image DrawBitmap(int id) {
    const BitmapEntry* entry = FindBitmapEntry(id);
    for (const Source& s : kSources) {
        // An id without a manifest entry skips every row and so ends in the abort below.
        if (s.id != id || entry == nullptr)
            continue;
        Image image = s.draw();
        // The board is drawn 480x480, so entry 113 must say the same.
        if (image.width() != entry->width || image.height() != entry->height) {
            std::fprintf(stderr, "bitmap %d drawn %dx%d, the manifest says %dx%d\n", id, image.width(),
                         image.height(), entry->width, entry->height);
            std::abort();
        }
        return image;
    }
    std::fprintf(stderr, "no drawing for bitmap %d\n", id);
    std::abort();
}

void LetterCells(Image& image, int cellWidth, int cellHeight, int columns, int rows, Rgb ink) {
    // Fits the longest 32-bit int, 11 characters, plus the terminator.
    char label[12];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            int x = c * cellWidth, y = r * cellHeight;
            image.Frame(x, y, cellWidth, cellHeight, ink);
            // Numbers run along rows from 0: with 4 columns, row 2, column 1 is 9.
            std::snprintf(label, sizeof label, "%d", r * columns + c);
            DrawText(image, x + 2, y + 2, label, ink);
        }
    }
}
