// The loop of 40 squares: where each lies on screen and what kind it is.
#pragma once

// What a square does when a token lands on it: a plain integer, as the
// board's table holds it. The form squares set the form to their number; the
// trophy squares 12-18 give the trophy of their square, without a roll in
// form kind - 11.
namespace SquareKind {
enum : int {
    kStart = 0,
    kFirstForm = 1,
    kLastForm = 6,
    kHazard = 7,
    kCoinBonus = 8,
    kChance = 9,
    kDuel = 10,
    kShortcut = 11,
    kFirstTrophy = 12,
    kLastTrophy = 18,
    kFinalTrophy = 19,
    kItemDraw = 20,
    kBackToSquare2 = 21,
    kBackToSquare7 = 22,
    kRandomJump = 23,
};
}  // namespace SquareKind

struct Board {
    int originX;
    int originY;
    int squareSize;
    int cornerSize;
    int kinds[40];

    Board();
    int SquareX(int square) const;
    int SquareY(int square) const;
    int KindAt(int square) const;
};
