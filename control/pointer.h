// A pointer on the picture: a click of the mouse or a tap in the page means
// the keys a player would press for the same thing, and goes through the same
// dispatch as keys. Coordinates are the 640 x 480 picture's own pixels, so any
// backend scales to them first.
#pragma once

namespace pointer {

// Longest answer: a walk round the largest ring, Shift, then Space.
constexpr int kMostKeys = 16;

// The keys a press at (x, y) means in the records as they are now: on a
// character in the selection, the arrow moved there and Space (C for
// `forComputer`); on a marked destination square or its marker, the cursor
// moved there and Space; on an item of the current player's panel, the menu
// opened if need be, the cursor moved there and Space. Nothing elsewhere, with
// the help open, or while a token walks. Returns the count written to keys.
int KeysForPoint(int x, int y, bool forComputer, int* keys);

// Sends those keys, one by one, through the window procedure as the keyboard's.
void PressAt(int x, int y, bool forComputer);

}  // namespace pointer
