// Keys the program presses itself, for the seats that no one at this
// keyboard plays.
//
// Once per frame, after every waiting message and before the frame is drawn,
// the frame loop calls DispatchFrameKeys. A computer player whose turn it is
// may then press one key: it reaches WindowProc through DispatchMessageA as a
// WM_KEYDOWN, the way a key from the keyboard does, and goes through the same
// key dispatch. While the current player is a computer, the dispatch ignores
// keyboard keys other than Escape, F1 and Tab (and the help pages keep theirs).
// A game without computer players dispatches nothing here.
//
// Another source of seat keys (a machine across the network) dispatches them
// with DispatchSeatKey from the same place, and may hand a seat to the
// computer by setting its computerSeats entry.
#pragma once

#include <cstdint>

// 1 for a seat played by the computer (picked with C in the selection).
extern uint8_t computerSeats[4];

// The key that takes a character for a computer player in the selection.
constexpr int kComputerPickKey = 0x43;  // C

void DispatchFrameKeys();
// A key-down for the current seat, through the window procedure.
void DispatchSeatKey(int key);
// True while DispatchSeatKey is dispatching: the key is not the keyboard's.
bool KeyFromSeat();
// Play has begun and the player whose turn it is is a computer.
bool ComputerTurn();
