// What must hold of the records after every frame, whatever was pressed.
// Checked from the records alone, with the board geometry worked out here
// independently, and without allocating (the allocation check uses it too).
#pragma once

#include <cstddef>

#include "rules/player.h"

namespace harness {

struct Violation {
    char text[240];
};

// The screen position of a square's anchor point, from the board's geometry.
int AnchorX(int square);
int AnchorY(int square);

// One player's record on its own; false with the first broken rule.
bool CheckPlayer(const Player& p, Violation* violation);
// Parts of it: the token's walk, and the counters every Draw advances.
bool CheckMotion(const Player& p, Violation* violation);
bool CheckCounters(const Player& p, Violation* violation);

constexpr size_t kPlayerBytes = sizeof(Player);

// Carries what one frame needs from the one before.
class InvariantChecker {
public:
    void Reset();
    // The whole game state after a frame.
    bool Check(Violation* violation);

private:
    bool CheckChanged(int slot, Violation* violation);
    int winner = -1;        // the slot that won, once someone has
    size_t soundsSeen = 0;  // sounds already checked in the platform's record
    // Each record as last checked whole. A frame that changed nothing of it
    // but the counters every Draw advances gets only those checked: the
    // rest can break only where it changes (keys, steps, turn ends).
    unsigned char checked[4][kPlayerBytes] = {};
    bool checkedValid[4] = {};
};

}  // namespace harness
