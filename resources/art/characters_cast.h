// The cast as pixel maps: each character's head and body facing right, and where its limbs, headgear
// and back pieces fasten. Arms, legs and everything a form adds are drawn by characters.cpp.
#pragma once

#include "resources/art/canvas.h"

// Rows of palette symbols, all of one length; '.' is empty.
struct PixelMap {
    const char* const* rows;
    int count;
};

// Coordinates are in the 16 x 24 figure box: x grows to the front, feet stand on row 22.
struct CastMember {
    PixelMap body;  // head and torso
    int bodyX, bodyY;
    PixelMap tail;  // behind the body; count 0 for none
    int tailX, tailY;
    int hipY;  // first row of the legs
    int backLegX, frontLegX;
    char leg, shoe;
    int shoulderX, shoulderY;  // top of the near arm
    char sleeve, hand;
    int topX, topY;    // the very top of the head or hat, where headgear sits
    int backX, backY;  // the upper back, where wings and capes hang
};

// character 0-3, 6-12, or kSharedShieldFigure (4) for the gold guardian of characters 0-3.
const CastMember& CastMemberOf(int character);

// The shared palette; the symbol 'k' is the outline ink.
Rgb PaletteColour(char symbol);
// The same symbol as the character's gold statue shows it; `darker` steps down the ramp towards bronze.
Rgb GoldColour(char symbol, int darker = 0);
// One step darker, for far limbs and folds.
char Shade(char symbol);
