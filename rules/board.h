// The loop of 40 squares: where each lies on screen and what kind it is.
#pragma once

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
