// The panel row and the token of a player, and the empty panels.
#include <gtest/gtest.h>

#include <vector>

#include "control/game_state.h"
#include "screens/player_panel.h"
#include "tests/screens_draw_calls.h"

namespace {

class PanelTest : public DrawLogTest {
protected:
    static Player Make(int slot, int character) { return Player(slot, character, &renderer, &dice, &duel); }

    // Puts the token on a square, at rest or in the middle of a step there.
    static void PlaceToken(Player& p, int square, int walkFrame) {
        p.square = p.targetSquare = square;
        p.x = p.board.SquareX(square);
        p.y = p.board.SquareY(square);
        p.walkFrame = walkFrame;
    }

    DrawCall LastCall() {
        std::vector<DrawCall> calls = TakeCalls();
        EXPECT_FALSE(calls.empty());
        return calls.empty() ? Board() : calls.back();
    }
};

// Everything a fresh player at rest on square 0 draws, for each slot: the
// panel row moves down by 96 per slot, the token right by 4.
TEST_F(PanelTest, FreshPlayerAtRestDrawsItsWholePanelAndToken) {
    struct Case {
        int slot, character;
        int top, figureSurface, tokenX;
    };
    const Case cases[] = {
        {0, 0, 96, 0, 582},
        {1, 3, 192, 3, 586},
        {2, 6, 288, 20, 590},
        {3, 12, 384, 26, 594},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        Player p = Make(c.slot, c.character);
        p.Draw();
        const int t = c.top;
        const std::vector<DrawCall> expected = {
            Cell(c.character, 1, 0, t, 7, 160, 96),
            Cell(10, 11, 0, t + 24, 6, 16, 16),
            Cell(0, 11, 16, t + 24, 6, 16, 16),
            Cell(2, 11, 32, t + 24, 6, 16, 16),
            Cell(0, 11, 48, t + 24, 6, 16, 16),
            Cell(0, 11, 64, t + 24, 6, 16, 16),
            Cell(0, 2, 0, t, c.figureSurface, 16, 24),
            Sprite(4, c.tokenX, 422, c.character),  // square 0 at rest faces left
        };
        EXPECT_EQ(TakeCalls(), expected);
        EXPECT_EQ(p.animTick, 1);
    }
}

TEST_F(PanelTest, CoinCounterShowsFourDigitsAndStopsAt9999) {
    struct Case {
        int coins;
        int digits[4];
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}},    {200, {0, 2, 0, 0}},   {7, {0, 0, 0, 7}},     {1234, {1, 2, 3, 4}},
        {9999, {9, 9, 9, 9}}, {10000, {9, 9, 9, 9}}, {12345, {9, 9, 9, 9}}, {2000000000, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        Player p = Make(1, 2);
        p.coins = c.coins;
        p.Draw();
        const std::vector<DrawCall> calls = TakeCalls();
        ASSERT_GE(calls.size(), 6u);
        EXPECT_EQ(calls[1], Cell(10, 11, 0, 216, 6, 16, 16));
        for (int place = 0; place < 4; ++place)
            EXPECT_EQ(calls[2 + place], Cell(c.digits[place], 11, 16 * (place + 1), 216, 6, 16, 16));
        EXPECT_EQ(p.coins, c.coins);  // the counter caps what it shows, not what the player has
        for (const DrawCall& call : calls)
            if (call.kind == DrawCall::Cell && call.slot == 6) {
                EXPECT_LE(call.cell, 10) << "a cell past the digit strip";
            }
    }
}

TEST_F(PanelTest, ItemsFillTheirEntriesAndTrophiesKeepTheirPlaces) {
    Player p = Make(2, 1);
    const int items[10] = {3, 9, 1, 8, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) p.items[i] = items[i];
    const uint8_t trophies[8] = {1, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 8; ++i) p.trophies[i] = trophies[i];
    p.Draw();
    const std::vector<DrawCall> calls = TakeCalls();
    // Panel and counter come first, then the items, the trophies, the figure and the token.
    ASSERT_EQ(calls.size(), 6u + 4u + 3u + 2u);
    const std::vector<DrawCall> rows(calls.begin() + 6, calls.begin() + 13);
    const std::vector<DrawCall> expected = {
        Cell(2, 4, 0, 344, 5, 16, 16),    Cell(8, 4, 16, 344, 5, 16, 16), Cell(0, 4, 32, 344, 5, 16, 16),
        Cell(7, 4, 48, 344, 5, 16, 16),   Cell(12, 4, 0, 328, 5, 16, 16), Cell(15, 4, 48, 328, 5, 16, 16),
        Cell(19, 4, 112, 328, 5, 16, 16),
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(PanelTest, AFullInventoryAndAllTrophiesFillBothRows) {
    Player p = Make(0, 0);
    for (int i = 0; i < 10; ++i) p.items[i] = 9 - i % 9;
    for (int i = 0; i < 8; ++i) p.trophies[i] = 1;
    p.Draw();
    const std::vector<DrawCall> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 6u + 10u + 8u + 2u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(calls[6 + i], Cell(p.items[i] - 1, 4, 16 * i, 152, 5, 16, 16));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(calls[16 + i], Cell(12 + i, 4, 16 * i, 136, 5, 16, 16));
}

// The figure changes picture every second frame: ticks 1, 2, 3, 0.
TEST_F(PanelTest, FigureAnimatesEverySecondFrameInItsFormRow) {
    Player p = Make(0, 7);
    p.form = 2;
    const int expectedCells[8] = {4, 5, 5, 4, 4, 5, 5, 4};
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        p.Draw();
        std::vector<DrawCall> calls = TakeCalls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2], Cell(expectedCells[frame], 2, 0, 96, 21, 16, 24));
        EXPECT_EQ(calls.back(), Sprite(8 * 2 + 4, 582, 422, 7));
    }
}

// The token's column from the walk cycle and the direction of its edge.
TEST_F(PanelTest, WalkingTokenShowsPoseAndFacingOfItsEdge) {
    struct Case {
        int square, walkFrame, form;
        int cell;
    };
    const Case cases[] = {
        // Bottom edge, walking left: cycle 0 1 2 1 facing left.
        {5, 1, 0, 4},
        {5, 2, 0, 5},
        {5, 3, 0, 6},
        {5, 4, 0, 5},
        {10, 2, 1, 8 + 5},
        // Left edge, going up: the vertical pose facing left, also on the corner.
        {15, 5, 0, 7},
        {20, 5, 2, 16 + 7},
        {11, 1, 0, 4},  // the frame the square advances
        // Top edge, walking right.
        {21, 1, 0, 0},
        {25, 2, 6, 48 + 1},
        {29, 3, 0, 2},
        {30, 4, 0, 1},
        // Right edge, going down: vertical pose facing right.
        {35, 5, 0, 3},
        {39, 5, 5, 40 + 3},
        // Onto square 0 the token still faces right; at rest there it faces left.
        {0, 5, 0, 3},
        {0, 2, 0, 1},
        {0, 0, 0, 4},
        {0, 0, 3, 24 + 4},
        // At rest elsewhere: standing, facing along the edge.
        {1, 0, 0, 4},
        {20, 0, 0, 4},
        {21, 0, 0, 0},
        {39, 0, 4, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "square " << c.square << " walkFrame " << c.walkFrame);
        Player p = Make(1, 2);
        p.form = c.form;
        PlaceToken(p, c.square, c.walkFrame);
        p.Draw();
        EXPECT_EQ(LastCall(), Sprite(c.cell, p.board.SquareX(c.square) + 4, p.board.SquareY(c.square), 2));
    }
}

// Hop pictures alternate with hopTimer, which Draw toggles 1 -> 2 -> 1.
TEST_F(PanelTest, HoppingFormsShowTheirHopPictures) {
    struct Case {
        int character, form, square;
        int slot;      // texture
        int cells[3];  // three frames from hopTimer 1
    };
    const Case cases[] = {
        // Characters 0..3: row 2 + character of the marker texture.
        {0, 3, 25, 5, {16 + 1, 16 + 0, 16 + 1}},  // form 3 facing right: columns 0, 1
        {0, 3, 5, 5, {16 + 5, 16 + 4, 16 + 5}},   // form 3 facing left: columns 4, 5
        {2, 5, 25, 5, {32 + 3, 32 + 2, 32 + 3}},  // form 5 facing right: columns 2, 3
        {3, 5, 15, 5, {40 + 7, 40 + 6, 40 + 7}},  // form 5 facing left: columns 6, 7
        // Characters 6..12: their own hop sheet, row = character - 6.
        {6, 3, 35, 20, {1, 0, 1}},
        {8, 5, 12, 20, {16 + 7, 16 + 6, 16 + 7}},
        {12, 3, 0, 20, {48 + 5, 48 + 4, 48 + 5}},  // at rest on square 0: facing left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "character " << c.character << " form " << c.form << " square " << c.square);
        Player p = Make(0, c.character);
        p.form = c.form;
        PlaceToken(p, c.square, c.square == 0 ? 0 : 2);
        p.hopTimer = 1;
        const int figureSurface = c.character < 4 ? c.character : c.character + 14;
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            p.Draw();
            EXPECT_EQ(p.hopTimer, frame % 2 == 0 ? 2 : 1);
            const std::vector<DrawCall> calls = TakeCalls();
            ASSERT_EQ(calls.size(), 8u);
            EXPECT_EQ(calls[6].slot, figureSurface);
            EXPECT_EQ(calls[7], Sprite(c.cells[frame], p.x, p.y, c.slot));
        }
    }
}

// Form 4 keeps its own sheet and shows the vertical pose for the whole hop.
TEST_F(PanelTest, FormFourHopsInItsVerticalPose) {
    struct Case {
        int square, walkFrame, cell;
    };
    const Case cases[] = {{25, 2, 32 + 3}, {29, 4, 32 + 3}, {35, 5, 32 + 3}, {5, 1, 32 + 7}, {15, 5, 32 + 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square);
        Player p = Make(2, 9);
        p.form = 4;
        PlaceToken(p, c.square, c.walkFrame);
        p.hopTimer = 1;
        p.Draw();
        EXPECT_EQ(p.hopTimer, 2);
        EXPECT_EQ(LastCall(), Sprite(c.cell, p.x + 8, p.y, 9));
        p.Draw();
        EXPECT_EQ(p.hopTimer, 1);
        EXPECT_EQ(LastCall(), Sprite(c.cell, p.x + 8, p.y, 9));
    }
}

// Forms without hop pictures only flip the timer.
TEST_F(PanelTest, OtherFormsIgnoreTheHop) {
    for (int form : {0, 1, 2, 6}) {
        SCOPED_TRACE(form);
        Player p = Make(1, 1);
        p.form = form;
        PlaceToken(p, 25, 3);
        p.hopTimer = 2;
        p.Draw();
        EXPECT_EQ(p.hopTimer, 1);
        EXPECT_EQ(LastCall(), Sprite(8 * form + 2, p.x + 4, p.y, 1));
    }
}

// A shielded token alternates between its shield picture and its own, and
// so does its panel figure; first frame after the shield is the shield one.
TEST_F(PanelTest, ShieldedPlayerBlinksEveryFrame) {
    struct Case {
        int character, form, hopTimer;
        DrawCall shieldFigure, shieldToken, plainFigure, plainToken;
    };
    // Slot 3 on square 25 walking (frame 2): token at (394, 2), facing right, top 384.
    const Case cases[] = {
        {1, 2, 0, Cell(4, 2, 0, 384, 4, 16, 24), Sprite(16 + 1, 394, 2, 4), Cell(4, 2, 0, 384, 1, 16, 24),
         Sprite(16 + 1, 394, 2, 1)},
        {9, 2, 0, Cell(18, 2, 0, 384, 23, 16, 24), Sprite(16 + 1, 394, 2, 16), Cell(4, 2, 0, 384, 23, 16, 24),
         Sprite(16 + 1, 394, 2, 9)},
        // Hopping: the shield hop pictures.
        {2, 5, 1, Cell(10, 2, 0, 384, 4, 16, 24), Sprite(48 + 3, 394, 2, 5), Cell(10, 2, 0, 384, 2, 16, 24),
         Sprite(32 + 2, 394, 2, 5)},
        {11, 3, 1, Cell(6 + 14, 2, 0, 384, 25, 16, 24), Sprite(40 + 1, 394, 2, 21),
         Cell(6, 2, 0, 384, 25, 16, 24), Sprite(40 + 0, 394, 2, 20)},
        // Form 4 hop: shield sheet in the vertical pose.
        {0, 4, 1, Cell(8, 2, 0, 384, 4, 16, 24), Sprite(32 + 3, 394, 2, 4), Cell(8, 2, 0, 384, 0, 16, 24),
         Sprite(32 + 3, 394, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.character << " form " << c.form);
        Player p = Make(3, c.character);
        p.form = c.form;
        PlaceToken(p, 25, 2);
        p.shielded = 1;
        p.hopTimer = c.hopTimer;
        p.animTick = 3;  // the next two frames both show figure frame 0

        p.Draw();
        EXPECT_EQ(p.blinkTick, 1);
        std::vector<DrawCall> calls = TakeCalls();
        ASSERT_EQ(calls.size(), 8u);
        EXPECT_EQ(calls[6], c.shieldFigure);
        EXPECT_EQ(calls[7], c.shieldToken);

        p.Draw();
        EXPECT_EQ(p.blinkTick, 0);
        calls = TakeCalls();
        ASSERT_EQ(calls.size(), 8u);
        EXPECT_EQ(calls[6], c.plainFigure);
        EXPECT_EQ(calls[7], c.plainToken);
    }
}

TEST_F(PanelTest, UnshieldedPlayerLeavesBlinkTickAlone) {
    Player p = Make(0, 0);
    p.blinkTick = 1;
    p.Draw();
    p.Draw();
    EXPECT_EQ(p.blinkTick, 1);
}

TEST_F(PanelTest, WinnerAddsBannerNameStripAndTokenEveryFrame) {
    Player p = Make(2, 7);
    for (int i = 0; i < 8; ++i) p.trophies[i] = 1;
    p.hasWon = 1;
    p.coins = 450;
    PlaceToken(p, 39, 0);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        p.Draw();
        std::vector<DrawCall> expected = {
            Cell(7, 1, 0, 288, 7, 160, 96),  Cell(10, 11, 0, 312, 6, 16, 16), Cell(0, 11, 16, 312, 6, 16, 16),
            Cell(4, 11, 32, 312, 6, 16, 16), Cell(5, 11, 48, 312, 6, 16, 16), Cell(0, 11, 64, 312, 6, 16, 16),
        };
        for (int i = 0; i < 8; ++i) expected.push_back(Cell(12 + i, 4, 16 * i, 328, 5, 16, 16));
        const std::vector<DrawCall> tail = {
            Cell(frame == 0 ? 0 : 1, 2, 0, 288, 21, 16, 24),
            Sprite(0, 590, 382, 7),
            Cell(0, 1, 280, 145, 9, 240, 191),
            Cell(7, 1, 338, 196, 10, 132, 23),
            Sprite(8, 373, 275, 7),
        };
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(TakeCalls(), expected);
    }
}

TEST_F(PanelTest, EmptyPanelsFillTheRowsNobodyPlays) {
    for (int count = 0; count <= 4; ++count) {
        SCOPED_TRACE(count);
        DrawEmptyPanels(&renderer, count);
        std::vector<DrawCall> expected;
        for (int s = count; s < 4; ++s) expected.push_back(Cell(4, 1, 0, 96 * (s + 1), 7, 160, 96));
        EXPECT_EQ(TakeCalls(), expected);
    }
}

}  // namespace
