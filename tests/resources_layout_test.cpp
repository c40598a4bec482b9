// Where the game draws over or next to a picture, the picture has to leave room and match:
// checked on the embedded bitmaps at the places the screens use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "rules/board.h"
#include "tests/resources_readers.h"

namespace {

using namespace resources_test;

constexpr int kPanels = 136, kDigits = 114, kIcons = 126, kNameStrips = 164, kDuel = 117, kDice = 116;
constexpr int kPrompts = 125, kHelpBackground = 122, kBoardPicture = 113;
constexpr int kCharacters[11] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12};

// Digits, the coin and the item and trophy icons are copied opaque onto the panel rows, so their
// ground must be the panel's own colour there, or every icon would sit in a box.
TEST(PictureLayout, PanelRowsAndTheIconsOnThemShareOneGround) {
    Bmp panels = LoadBitmap(kPanels), digits = LoadBitmap(kDigits), icons = LoadBitmap(kIcons);
    ASSERT_TRUE(panels.ok) << panels.error;
    ASSERT_TRUE(digits.ok) << digits.error;
    ASSERT_TRUE(icons.ok) << icons.error;
    const uint32_t ground = panels.Colour(8, 30);
    struct Row {
        const char* what;
        int y, width;  // inside the panel: the coin counter, the trophies and the items rows
    };
    constexpr Row kRows[] = {{"coin counter", 24, 80}, {"items", 56, 160}};
    for (int code : kCharacters) {
        for (const Row& row : kRows) {
            int off = 0;
            for (int y = row.y; y < row.y + 16; ++y) {
                for (int x = 0; x < row.width; ++x) off += panels.Colour(x, code * 96 + y) != ground;
            }
            EXPECT_EQ(off, 0) << "panel " << code << ", " << row.what << " row";
        }
    }
    // The trophies row shows eight places before any is won: in each 16 x 16 place the outline of
    // that trophy, in one tone darker than the ground, where the trophy's icon has its ink; a won
    // trophy's icon cell covers its place completely. Nothing else in the row leaves the ground.
    for (int code : kCharacters) {
        for (int t = 0; t < 8; ++t) {
            int outline = 0, stray = 0;
            std::set<uint32_t> tones;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const uint32_t p = panels.Colour(16 * t + x, code * 96 + 40 + y);
                    const bool ink =
                        icons.Colour(((12 + t) % 4) * 16 + x, ((12 + t) / 4) * 16 + y) == 0x1C1626;
                    if (p != ground) {
                        tones.insert(p);
                        outline += ink;
                        stray += !ink;
                    }
                }
            }
            EXPECT_GT(outline, 20) << "panel " << code << ", trophy place " << t << " is empty";
            EXPECT_EQ(stray, 0) << "panel " << code << ", trophy place " << t;
            EXPECT_EQ(tones.size(), 1u) << "panel " << code << ", trophy place " << t;
        }
        int beyond = 0;
        for (int y = 40; y < 56; ++y)
            for (int x = 128; x < 160; ++x) beyond += panels.Colour(x, code * 96 + y) != ground;
        EXPECT_EQ(beyond, 0) << "panel " << code << " beyond the eight places";
    }
    for (int cell = 0; cell < 11; ++cell) {
        EXPECT_EQ(digits.Colour(cell * 16, 0), ground) << "digit cell " << cell;
        EXPECT_EQ(digits.Colour(cell * 16 + 15, 15), ground) << "digit cell " << cell;
    }
    for (int cell = 0; cell < 20; ++cell) {
        const int x = (cell % 4) * 16, y = (cell / 4) * 16;
        EXPECT_EQ(icons.Colour(x, y), ground) << "icon cell " << cell;
    }
}

double Luminance(uint32_t c) {
    auto lin = [](uint32_t v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c >> 16) + 0.7152 * lin((c >> 8) & 0xFF) + 0.0722 * lin(c & 0xFF);
}
double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The word beside the coin counter is lettering, so it reads like lettering: at least 4.5 : 1 against
// the panel's field.
TEST(PictureLayout, CoinsLabelReadsOnItsPanel) {
    Bmp panels = LoadBitmap(kPanels);
    ASSERT_TRUE(panels.ok) << panels.error;
    const uint32_t ground = panels.Colour(8, 30);
    for (int code : kCharacters) {
        int letters = 0;
        double weakest = 100.0;
        for (int y = 24; y < 40; ++y) {
            for (int x = 80; x < 160; ++x) {
                const uint32_t p = panels.Colour(x, code * 96 + y);
                if (p == ground)
                    continue;
                ++letters;
                weakest = std::min(weakest, Contrast(p, ground));
            }
        }
        EXPECT_GT(letters, 20) << "panel " << code << " has no label";
        EXPECT_GE(weakest, 4.5) << "panel " << code;
    }
}

// Cells the game shows as plain fields, or never shows, hold one colour throughout.
TEST(PictureLayout, PlainCellsAreOneColour) {
    struct Case {
        int id;
        int cellWidth, cellHeight, columns;
        int cell;
    };
    constexpr Case kCases[] = {
        {kPanels, 160, 96, 1, 5}, {kNameStrips, 132, 23, 1, 4}, {kNameStrips, 132, 23, 1, 5},
        {kDuel, 50, 50, 3, 7},    {kDuel, 50, 50, 3, 8},        {kIcons, 16, 16, 4, 10},
        {kIcons, 16, 16, 4, 11},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("bitmap " + std::to_string(c.id) + " cell " + std::to_string(c.cell));
        Bmp b = LoadBitmap(c.id);
        ASSERT_TRUE(b.ok) << b.error;
        const int x0 = (c.cell % c.columns) * c.cellWidth, y0 = (c.cell / c.columns) * c.cellHeight;
        std::set<uint32_t> colours;
        for (int y = y0; y < y0 + c.cellHeight; ++y) {
            for (int x = x0; x < x0 + c.cellWidth; ++x) colours.insert(b.Colour(x, y));
        }
        EXPECT_EQ(colours.size(), 1u);
    }
    // Icon cell 9 holds the computer player's mark, on the panel's ground at its edges.
    {
        Bmp icons = LoadBitmap(kIcons);
        ASSERT_TRUE(icons.ok) << icons.error;
        std::set<uint32_t> colours;
        for (int y = 32; y < 48; ++y)
            for (int x = 16; x < 32; ++x) colours.insert(icons.Colour(x, y));
        EXPECT_GE(colours.size(), 4u);
        EXPECT_EQ(icons.Colour(16, 32), icons.Colour(0, 0));
    }
    // The empty panel is darker than a character's field; the fifth panel is orange.
    Bmp panels = LoadBitmap(kPanels);
    ASSERT_TRUE(panels.ok) << panels.error;
    // Empty panels stack four high during the selection: each is a tile in a darker gutter, so its edge
    // rows and columns differ from its middle and the rows never run together into one block.
    {
        const int top = 4 * 96;
        const uint32_t middle = panels.Colour(80, top + 48);
        for (int x = 0; x < 160; ++x) {
            EXPECT_NE(panels.Colour(x, top), middle) << "top edge at " << x;
            EXPECT_NE(panels.Colour(x, top + 95), middle) << "bottom edge at " << x;
        }
        for (int y = top; y < top + 96; ++y) {
            EXPECT_NE(panels.Colour(0, y), middle) << "left edge at " << y;
            EXPECT_NE(panels.Colour(159, y), middle) << "right edge at " << y;
        }
        std::set<uint32_t> inside;
        for (int y = top + 10; y < top + 86; ++y)
            for (int x = 10; x < 150; ++x) inside.insert(panels.Colour(x, y));
        EXPECT_EQ(inside.size(), 1u) << "the seat itself stays one plain colour";
    }
    auto brightness = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    EXPECT_LT(brightness(panels.Colour(0, 4 * 96)), brightness(panels.Colour(8, 30)));
    const uint32_t orange = panels.Colour(0, 5 * 96);
    EXPECT_GT((orange >> 16) & 0xFF, (orange >> 8) & 0xFF);
    EXPECT_GT((orange >> 8) & 0xFF, orange & 0xFF);
}

// Die face k shows k + 1 separate pips.
TEST(PictureLayout, EveryDieFaceShowsItsNumberOfPips) {
    Bmp dice = LoadBitmap(kDice);
    ASSERT_TRUE(dice.ok) << dice.error;
    for (int face = 1; face <= 6; ++face) {
        const int x0 = ((face - 1) % 2) * 80, y0 = ((face - 1) / 2) * 96;
        // Pips are the warm pixels: red well above blue, which the blue-to-cyan ground never is.
        std::vector<int> label(80 * 96, 0);
        auto warm = [&](int x, int y) {
            const uint32_t c = dice.Colour(x0 + x, y0 + y);
            return static_cast<int>((c >> 16) & 0xFF) > static_cast<int>(c & 0xFF) + 60;
        };
        int pips = 0;
        for (int y = 0; y < 96; ++y) {
            for (int x = 0; x < 80; ++x) {
                if (!warm(x, y) || label[y * 80 + x] != 0)
                    continue;
                ++pips;
                std::vector<int> stack = {y * 80 + x};
                label[y * 80 + x] = pips;
                while (!stack.empty()) {
                    const int at = stack.back();
                    stack.pop_back();
                    const int ax = at % 80, ay = at / 80;
                    const int next[4][2] = {{ax + 1, ay}, {ax - 1, ay}, {ax, ay + 1}, {ax, ay - 1}};
                    for (const auto& n : next) {
                        if (n[0] < 0 || n[1] < 0 || n[0] >= 80 || n[1] >= 96)
                            continue;
                        if (label[n[1] * 80 + n[0]] != 0 || !warm(n[0], n[1]))
                            continue;
                        label[n[1] * 80 + n[0]] = pips;
                        stack.push_back(n[1] * 80 + n[0]);
                    }
                }
            }
        }
        EXPECT_EQ(pips, face) << "die face " << face;
    }
}

// The selection arrow is drawn at x = 3 + 36 * figure, 23 wide, from y 175 of the prompt; each of the
// eleven figures has to stand right above it, in every prompt.
TEST(PictureLayout, SelectionFiguresStandAboveTheirArrow) {
    Bmp prompts = LoadBitmap(kPrompts);
    ASSERT_TRUE(prompts.ok) << prompts.error;
    for (int p = 0; p < 4; ++p) {
        for (int figure = 0; figure < 11; ++figure) {
            SCOPED_TRACE("prompt " + std::to_string(p + 1) + " figure " + std::to_string(figure));
            const int left = 3 + 36 * figure;
            // The figure sits in the 24 rows just above the arrow.
            long sum = 0, count = 0;
            for (int y = p * 200 + 146; y < p * 200 + 170; ++y) {
                for (int x = left - 6; x < left + 29; ++x) {
                    // The prompt's two-pixel frame is not part of any figure.
                    if (x < 2 || x >= 398 || prompts.Colour(x, y) == 0)
                        continue;
                    sum += x;
                    ++count;
                }
            }
            ASSERT_GT(count, 40) << "no figure above the arrow";
            EXPECT_NEAR(static_cast<double>(sum) / count, left + 11.5, 3.0);
        }
    }
}

// The prompts are copied opaque at (200, 140) over the board, which stands at (160, 0): where they lie
// over the ring (the inner ends of squares 13-17, the stands of 33-37) the squares must still show, so
// nobody picks a character on a board with holes in it. Only the figure row may reach over the ring.
TEST(PictureLayout, SelectionPromptsLeaveTheRingShowing) {
    Bmp prompts = LoadBitmap(kPrompts), board = LoadBitmap(kBoardPicture);
    ASSERT_TRUE(prompts.ok) << prompts.error;
    ASSERT_TRUE(board.ok) << board.error;
    constexpr int kAtX = 200 - 160, kAtY = 140;
    for (int p = 0; p < 4; ++p) {
        int ring = 0, shown = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 400; ++x) {
                const int bx = kAtX + x, by = kAtY + y;
                if (bx >= 60 && bx < 420)
                    continue;  // the middle of the board, which the prompt may cover
                ++ring;
                const bool same = prompts.Colour(x, p * 200 + y) == board.Colour(bx, by);
                shown += same;
                if (y < 120 || y >= 180) {
                    ASSERT_TRUE(same) << "prompt " << p + 1 << " hides the ring at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(shown * 10, ring * 7) << "prompt " << p + 1;
    }
}

// The help arrow points left at x 50 for each page; a labelled icon must be where it points.
TEST(PictureLayout, HelpArrowPointsAtAPageIcon) {
    Bmp help = LoadBitmap(kHelpBackground);
    ASSERT_TRUE(help.ok) << help.error;
    constexpr int kArrowY[6] = {25, 103, 181, 259, 337, 428};
    for (int y : kArrowY) {
        int lit = 0;
        for (int x = 0; x < 50; ++x) lit += help.Colour(x, y + 14) != 0;
        EXPECT_GT(lit, 20) << "nothing beside the arrow at y " << y;
    }
    // Right of x 100 the page covers the background, and the arrow's own column stays black.
    for (int y = 0; y < 480; ++y) {
        for (int x = 50; x < 73; ++x) ASSERT_EQ(help.Colour(x, y), 0u) << x << "," << y;
    }
}

// Tokens stand at their square's anchor, each player four pixels right of the one before: up to four
// 23 x 29 cells and their shadows cover 37 x 31 pixels from the anchor. On every square that ground
// is plain and light, so a token is never lost in the square's own picture.
TEST(PictureLayout, TokensStandOnPlainLightGroundOnEverySquare) {
    Bmp board = LoadBitmap(kBoardPicture);
    ASSERT_TRUE(board.ok) << board.error;
    const Board rules;
    constexpr int kBoardScreenX = 160, kStandW = 37, kStandH = 31;
    for (int square = 0; square < 40; ++square) {
        const int x0 = rules.SquareX(square) - kBoardScreenX, y0 = rules.SquareY(square);
        std::set<uint32_t> colours;
        int darkest = 255 * 3, lightest = 0;
        for (int y = y0; y < y0 + kStandH; ++y) {
            for (int x = x0; x < x0 + kStandW; ++x) {
                const uint32_t c = board.Colour(x, y);
                colours.insert(c);
                const int light = static_cast<int>((c >> 16) + ((c >> 8) & 0xff) + (c & 0xff));
                darkest = std::min(darkest, light);
                lightest = std::max(lightest, light);
            }
        }
        EXPECT_LE(colours.size(), 2u) << "square " << square;
        EXPECT_LE(lightest - darkest, 60) << "square " << square;
        EXPECT_GE(darkest, 3 * 170) << "square " << square << " is too dark to stand on";
    }
}

}  // namespace
