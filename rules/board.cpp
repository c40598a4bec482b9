#include "rules/board.h"

namespace {

// Kinds by square, one edge per row, starting at the bottom-right corner.
// clang-format off
constexpr int kSquareKinds[40] = {
    0,  1, 8,  8,  12, 11, 2, 9,  21, 13,  // bottom edge
    20, 4, 22, 8,  15, 11, 3, 9,  10, 14,  // left edge
    20, 5, 9,  23, 16, 11, 6, 9,  10, 17,  // top edge
    20, 7, 8,  10, 18, 11, 7, 10, 10, 19,  // right edge
};
// clang-format on

}  // namespace

Board::Board() : originX(582), originY(422), squareSize(40), cornerSize(60) {
    for (int s = 0; s < 40; ++s) kinds[s] = kSquareKinds[s];
}

// The far corners count the 60-pixel corner, hence the uneven bounds of the
// two functions: squares 10 and 20 take the far-x branch, 20 and 30 far-y.
int Board::SquareX(int s) const {
    if (s < 10)
        return originX - s * squareSize;
    if (s < 21)
        return originX - (9 * squareSize + cornerSize);
    if (s < 30)
        return originX - (30 - s) * squareSize;
    return originX;
}

int Board::SquareY(int s) const {
    if (s > 30)
        return originY - (40 - s) * squareSize;
    if (s > 19)
        return originY - (9 * squareSize + cornerSize);
    if (s > 10)
        return originY - (s - 10) * squareSize;
    return originY;
}

int Board::KindAt(int square) const {
    return kinds[square];
}
