// Every picture of the characters themselves: figures, tokens, shield tokens and hops.
#pragma once

#include "resources/art/canvas.h"

// Stands for the gold shield figure that characters 0 to 3 share.
constexpr int kSharedShieldFigure = 4;

// A 16 x 24 panel figure with its top-left at (x, y), drawn over whatever is there.
// character: 0-3, 6-12 or kSharedShieldFigure; form 0-6; frame 0 or 1; shield recolours in gold.
void DrawCharacterFigure(Image& image, int x, int y, int character, int form, int frame, bool shield);

// 256 x 256 sheet on cyan: row = form, columns 0-3 facing right (stand, walk, walk, vertical), 4-7 facing
// left.
Image DrawTokenSheet(int character, bool shield);
// 2 columns of 16 x 24: 7 form rows, and for characters 6-12 seven more rows of the shield figure.
Image DrawFigureStrip(int character);
// One hop row of 8 cells 23 x 29 at (0, y): form 3 right, form 5 right, form 3 left, form 5 left, two cells
// each.
void DrawHopRow(Image& sheet, int y, int character, bool shield);
// Hop rows of characters 6-12, row = character - 6.
Image DrawHopSheet(bool shield);
