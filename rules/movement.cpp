#include "rules/player.h"

namespace {

// Five pixels a frame: every distance between squares is a multiple of it.
constexpr int kPace = 5;

int Towards(int from, int to) {
    return from > to ? from - kPace : from + kPace;
}

}  // namespace

bool Player::Step() {
    const int ty = board.SquareY(square);
    if (y != ty) {
        // Up or down first, then across.
        y = Towards(y, ty);
        walkFrame = 5;
        return false;
    }
    const int tx = board.SquareX(square);
    if (x != tx) {
        x = Towards(x, tx);
        walkFrame = walkFrame % 4 + 1;
        return false;
    }
    if (!Advance())
        return false;

    walkFrame = 0;
    freeMove = 0;
    hopTimer = 0;
    ClearDestinations();
    warpMode = 0;
    if (extraTurn != 0 || hasWon) {
        // A double, or the game is over: the turn stays here.
        StartMusic();
        extraTurn = 0;
        return false;
    }
    return true;
}

bool Player::Advance() {
    if (square == targetSquare) {
        if (walkFrame == 0)
            return false;
        ResolveLanding();
        return true;
    }

    if (warpMode) {
        square = targetSquare;
        x = board.SquareX(square);
        y = board.SquareY(square);
        warpMode = 0;
        walkFrame = 1;
        return Advance();
    }

    if (square == destinations[0])
        hopTimer = 1;
    walkFrame = 1;
    const int left = square;
    ++square;
    // On the rows the leg's first pixels go in the frame the square advances.
    if ((left >= 0 && left <= 9) || (left >= 20 && left <= 29))
        Step();
    if (square == 40) {
        square = 0;
        coins += 100;
    }
    return false;
}
