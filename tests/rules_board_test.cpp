/*
 * Pins the board's geometry and square kinds as fixed numbers. Squares run from 0 at the bottom
 * right leftwards along the bottom, up the left side, right along the top and down the right side.
 * The layout is checked by sample anchors, by a formula for all 40 squares and by the distance
 * between neighbours. Each test builds its own Board, so none depends on another.
 */
#include <gtest/gtest.h>

#include "rules/board.h"

namespace {

struct Anchor {
    int square, x, y;
};

// Corners and the squares either side of them, where the uneven bounds bite.
const Anchor kAnchors[] = {
    {0, 582, 422},  {1, 542, 422}, {5, 382, 422},  {9, 222, 422},  {10, 162, 422}, {11, 162, 382},
    {15, 162, 222}, {19, 162, 62}, {20, 162, 2},   {21, 222, 2},   {25, 382, 2},   {29, 542, 2},
    {30, 582, 2},   {31, 582, 62}, {35, 582, 222}, {39, 582, 382},
};

TEST(BoardLayout, AnchorsOfCornersAndEdges) {
    const Board board;
    for (const Anchor& a : kAnchors) {
        EXPECT_EQ(board.SquareX(a.square), a.x) << "square " << a.square;
        EXPECT_EQ(board.SquareY(a.square), a.y) << "square " << a.square;
    }
}

TEST(BoardLayout, EveryAnchorFollowsTheRingFormula) {
    const Board board;
    for (int s = 0; s < 40; ++s) {
        int x, y;
        // Square 9 gives 582 - 360 = 222, but corner 10 sits at 162, 60 further on, so corners 10,
        // 20 and 30 need their own branches.
        if (s <= 9) {
            x = 582 - 40 * s, y = 422;
        } else if (s == 10) {
            x = 162, y = 422;
        } else if (s <= 19) {
            x = 162, y = 422 - 40 * (s - 10);
        } else if (s == 20) {
            x = 162, y = 2;
        } else if (s <= 29) {
            x = 582 - 40 * (30 - s), y = 2;
        } else if (s == 30) {
            x = 582, y = 2;
        } else {
            x = 582, y = 422 - 40 * (40 - s);
        }
        EXPECT_EQ(board.SquareX(s), x) << "square " << s;
        EXPECT_EQ(board.SquareY(s), y) << "square " << s;
    }
}

TEST(BoardLayout, NeighboursLieOneLegApartOnOneAxis) {
    // Legs of 40 or 60 pixels along one axis: the 5-pixel pace always ends on a square.
    const Board board;
    int sixty = 0;
    for (int s = 0; s < 40; ++s) {
        // The wrap makes square 0 the neighbour of 39, closing the ring.
        const int n = (s + 1) % 40;
        const int dx = board.SquareX(n) - board.SquareX(s);
        const int dy = board.SquareY(n) - board.SquareY(s);
        const int leg = dx != 0 ? dx : dy;
        EXPECT_TRUE(dx == 0 || dy == 0) << "from " << s;
        EXPECT_TRUE(leg == 40 || leg == -40 || leg == 60 || leg == -60) << "from " << s << ": " << leg;
        sixty += (leg == 60 || leg == -60) ? 1 : 0;
    }
    // The 60-pixel legs are 9 to 10, 19 to 20, 20 to 21 and 30 to 31; both legs at square 0 are
    // 40.
    EXPECT_EQ(sixty, 4);  // one leg into or out of each corner counts the corner's depth
}

TEST(BoardLayout, KindsSquareBySquare) {
    const int expected[40] = {0,  1, 8, 8,  12, 11, 2, 9, 21, 13, 20, 4, 22, 8,  15, 11, 3, 9,  10, 14,
                              20, 5, 9, 23, 16, 11, 6, 9, 10, 17, 20, 7, 8,  10, 18, 11, 7, 10, 10, 19};
    const Board board;
    for (int s = 0; s < 40; ++s) EXPECT_EQ(board.KindAt(s), expected[s]) << "square " << s;
    EXPECT_EQ(board.KindAt(14), 15);
    EXPECT_EQ(board.KindAt(19), 14);
}

TEST(BoardLayout, KindCounts) {
    const Board board;
    int count[24] = {};
    for (int s = 0; s < 40; ++s) {
        // These must be ASSERTs: a kind outside 0 to 23 would index past count.
        ASSERT_GE(board.KindAt(s), 0);
        ASSERT_LE(board.KindAt(s), 23);
        ++count[board.KindAt(s)];
    }
    // The counts add up to 40, one per square.
    const int expected[24] = {1, 1, 1, 1, 1, 1, 1, 2, 4, 4, 5, 4, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1};
    for (int k = 0; k < 24; ++k) EXPECT_EQ(count[k], expected[k]) << "kind " << k;
}

TEST(BoardLayout, GeometryFields) {
    const Board board;
    EXPECT_EQ(board.originX, 582);
    EXPECT_EQ(board.originY, 422);
    EXPECT_EQ(board.squareSize, 40);
    EXPECT_EQ(board.cornerSize, 60);
}

}  // namespace
