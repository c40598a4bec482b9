// The arrows of a turn: destinations, the item cursor and the current player.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "control/game_state.h"
#include "rules/random/tape.h"
#include "tests/screens_draw_calls.h"

namespace {

class MarkersTest : public DrawLogTest {
protected:
    // Uses the slot number as the character too, as the markers expected here depend only on the
    // slot.
    static Player Make(int slot) { return Player(slot, slot, &renderer, &dice, &duel); }

    // Fills the plan by hand, without dice. It relies on a fresh player, whose remaining
    // destinations are still -1.
    static void Plan(Player& p, std::initializer_list<int> squares, int chosen) {
        int i = 0;
        for (int s : squares) p.destinations[i++] = s;
        p.chosenDestination = chosen;
    }
};

TEST_F(MarkersTest, WithNothingPlannedOnlyTheCurrentPlayerArrowShows) {
    // The arrow moves down 96 per slot, from 96 for slot 0 to 384 for slot 3.
    const int tops[4] = {96, 192, 288, 384};
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        Player p = Make(slot);
        p.DrawMarkers();
        EXPECT_EQ(TakeCalls(), std::vector<DrawCall>{Sprite(7, 135, tops[slot], 5)});
    }
}

// One chosen destination on each stretch of the ring, highlighted.
TEST_F(MarkersTest, EachSquareGetsTheArrowOfItsEdge) {
    struct Case {
        int square, cell, x, y;
    };
    // Squares lie 40 apart. Along the bottom x is 590 - 40 * square, so square 5 is at 390; up the
    // left edge y is 427 - 40 * (square - 10), so square 15 is at 227. The top and right edges
    // count upwards again, and the corners 0, 10, 20 and 30 have cells of their own.
    const Case cases[] = {
        {0, 14, 558, 395},  {1, 6, 550, 390},  {5, 6, 390, 390},  {9, 6, 230, 390},
        {10, 15, 222, 395}, {11, 7, 224, 387}, {15, 7, 224, 227}, {19, 7, 224, 67},
        {20, 12, 222, 62},  {21, 4, 230, 62},  {25, 4, 390, 62},  {29, 4, 550, 62},
        {30, 13, 558, 62},  {31, 5, 554, 67},  {35, 5, 554, 227}, {39, 5, 554, 387},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square);
        Player p = Make(1);
        Plan(p, {c.square}, c.square);
        p.DrawMarkers();
        const std::vector<DrawCall> expected = {Sprite(c.cell, c.x, c.y, 5), Sprite(7, 135, 192, 5)};
        EXPECT_EQ(TakeCalls(), expected);
    }
}

// A highlighted arrow is four cells after its plain one: 15 against 11 on the corner, 7 against 3
// on the left edge. Moving the choice swaps the two cells but not the drawing order.
TEST_F(MarkersTest, FormFourChoiceMarksBothSquaresAndHighlightsTheChosenOne) {
    Player p = Make(0);
    p.square = p.targetSquare = 3;
    Plan(p, {10, 11}, 10);
    p.DrawMarkers();
    std::vector<DrawCall> expected = {Sprite(15, 222, 395, 5), Sprite(3, 224, 387, 5), Sprite(7, 135, 96, 5)};
    EXPECT_EQ(TakeCalls(), expected);

    p.chosenDestination = 11;
    p.DrawMarkers();
    expected = {Sprite(11, 222, 395, 5), Sprite(7, 224, 387, 5), Sprite(7, 135, 96, 5)};
    EXPECT_EQ(TakeCalls(), expected);
}

TEST_F(MarkersTest, AfterTheWarpItemEightSquaresShowAndTheFirstIsChosen) {
    Player p = Make(3);
    p.ApplyItem(8);
    p.DrawMarkers();
    // The squares are 2, 7, 13, 17, 22, 27, 32 and 37. Only the first has a highlighted cell, 6;
    // the others show the plain cell of their edge, 0 to 3.
    const std::vector<DrawCall> expected = {
        Sprite(6, 510, 390, 5), Sprite(2, 310, 390, 5), Sprite(3, 224, 307, 5),
        Sprite(3, 224, 147, 5), Sprite(0, 270, 62, 5),  Sprite(0, 470, 62, 5),
        Sprite(1, 554, 107, 5), Sprite(1, 554, 307, 5), Sprite(7, 135, 384, 5),
    };
    EXPECT_EQ(TakeCalls(), expected);
}

// The same pictures from a real roll: the dice tape gives the faces.
TEST_F(MarkersTest, RolledPlansAreMarkedWhereTheyLead) {
    struct Case {
        int form, square, a, b;
        std::vector<DrawCall> expected;
    };
    const Case cases[] = {
        {0, 0, 3, 4, {Sprite(6, 310, 390, 5), Sprite(7, 135, 96, 5)}},
        {0, 35, 3, 4, {Sprite(6, 510, 390, 5), Sprite(7, 135, 96, 5)}},  // counting wraps
        {4, 3, 2, 5, {Sprite(15, 222, 395, 5), Sprite(3, 224, 387, 5), Sprite(7, 135, 96, 5)}},
        {5,
         10,
         2,
         2,
         {Sprite(7, 224, 267, 5), Sprite(3, 224, 227, 5), Sprite(3, 224, 187, 5), Sprite(3, 224, 147, 5),
          Sprite(3, 224, 107, 5), Sprite(7, 135, 96, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << c.form << " square " << c.square);
        Player p = Make(0);
        p.form = c.form;
        p.square = p.targetSquare = c.square;
        // Clears what an earlier row may have left, so that the roll draws exactly the two values
        // pushed next.
        TapeClear();
        // The tape holds raw draws, not faces: 0 gives face 1 and each further 5462 the next face,
        // so a 3 is pushed as 10924.
        TapePush((c.a - 1) * 5462);
        TapePush((c.b - 1) * 5462);
        p.RollAndPlan();
        p.DrawMarkers();
        EXPECT_EQ(TakeCalls(), c.expected);
    }
    TapeClear();
}

TEST_F(MarkersTest, FreeMoveWithDoubleSixMarksThirteenSquares) {
    Player p = Make(2);
    p.form = 3;
    p.square = p.targetSquare = 30;
    TapeClear();
    TapePush(5 * 5462);
    TapePush(5 * 5462);
    p.RollAndPlan();
    TapeClear();
    p.DrawMarkers();
    // 30 + 12 = 42 is square 2, the chosen one. Then come 3 to 9 along the bottom, the corner 10
    // and 11 to 14 up the left edge, thirteen squares in all, drawn in the order of the plan.
    std::vector<DrawCall> expected = {Sprite(6, 510, 390, 5)};
    for (int d = 3; d <= 9; ++d) expected.push_back(Sprite(2, 590 - 40 * d, 390, 5));
    expected.push_back(Sprite(11, 222, 395, 5));
    for (int d = 11; d <= 14; ++d) expected.push_back(Sprite(3, 224, 427 - 40 * (d - 10), 5));
    expected.push_back(Sprite(7, 135, 288, 5));
    EXPECT_EQ(TakeCalls(), expected);
}

// Once the token moves, only the chosen destination stays marked.
TEST_F(MarkersTest, WhileWalkingOnlyTheChosenMarkerShows) {
    for (int walkFrame = 1; walkFrame <= 5; ++walkFrame) {
        SCOPED_TRACE(walkFrame);
        Player p = Make(0);
        // Five squares stay planned, as after a free move, yet only 16 may be drawn, at y = 427 -
        // 40 * 6 = 187.
        Plan(p, {14, 15, 16, 17, 18}, 16);
        p.targetSquare = 16;
        p.square = 12;
        p.walkFrame = walkFrame;
        p.DrawMarkers();
        const std::vector<DrawCall> expected = {Sprite(7, 224, 187, 5), Sprite(7, 135, 96, 5)};
        EXPECT_EQ(TakeCalls(), expected);
    }
}

// The item arrow sits under its icon; entry 0 puts it at x = -2, which the
// sprite clipping cuts at the screen edge.
TEST_F(MarkersTest, ItemCursorPointsAtTheItemUnderIt) {
    struct Case {
        int slot, items, cursor;
        std::vector<DrawCall> expected;
    };
    // The item arrow is at x = 16 * cursor - 2 and y = 96 * slot + 166: cursor 2 in slot 1 gives
    // 30 and 262.
    const Case cases[] = {
        {0, 3, 0, {Sprite(4, -2, 166, 5), Sprite(7, 135, 96, 5)}},
        {1, 3, 2, {Sprite(4, 30, 262, 5), Sprite(7, 135, 192, 5)}},
        {3, 10, 9, {Sprite(4, 142, 454, 5), Sprite(7, 135, 384, 5)}},
        // A cursor on an entry the menu does not hold draws no item arrow.
        {2, 3, 5, {Sprite(7, 135, 288, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " cursor " << c.cursor);
        Player p = Make(c.slot);
        for (int i = 0; i < c.items; ++i) {
            p.items[i] = 1 + i % 9;
            // Only the filled entries get an index. Cursor 5 with three items therefore meets a
            // -1.
            p.itemMenu[i] = i;
        }
        p.itemCursor = c.cursor;
        p.DrawMarkers();
        EXPECT_EQ(TakeCalls(), c.expected);
    }
}

TEST_F(MarkersTest, DrawingMarkersChangesNothing) {
    Player p = Make(1);
    // A plan and an open item menu together make the call draw both kinds of arrow before the
    // comparison.
    Plan(p, {4, 5, 6}, 5);
    p.itemCursor = 0;
    p.itemMenu[0] = 0;
    p.items[0] = 3;
    unsigned char before[sizeof(Player)];
    // Comparing the bytes of the whole object also covers fields that a list of single checks
    // could miss.
    std::memcpy(before, &p, sizeof(Player));
    p.DrawMarkers();
    EXPECT_EQ(0, std::memcmp(before, &p, sizeof(Player)));
}

}  // namespace
