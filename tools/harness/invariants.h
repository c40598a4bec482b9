// What must hold of the records after every frame, whatever was pressed.
// Checked from the records alone, with the board geometry worked out here
// independently, and without allocating (the allocation check uses it too).
#pragma once

#include <cstddef>

struct Player;

namespace harness {

struct Violation {
    char text[240];
};

// The screen position of a square's anchor point, from the board's geometry.
int AnchorX(int square);
int AnchorY(int square);

// One player's record on its own; false with the first broken rule.
bool CheckPlayer(const Player& p, Violation* violation);

// Carries what one frame needs from the one before.
class InvariantChecker {
public:
    void Reset();
    // The whole game state after a frame.
    bool Check(Violation* violation);

private:
    int winner = -1;        // the slot that won, once someone has
    size_t soundsSeen = 0;  // sounds already checked in the platform's record
};

}  // namespace harness
