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
    // The same after a frame, for a caller that knows what ran before it:
    // `quiet` when nothing but the frame itself did (no message reached the
    // window, no tool touched the records). A quiet frame in which the
    // current token neither reached a square nor ended its walk, and the turn
    // stayed, can change only that token's walk, the counters every Draw
    // advances, the duel's popup and the sounds, so only those are checked;
    // any other frame gets Check. A field broken where nothing of the game
    // writes it is so caught at the next key, square or turn end.
    bool CheckFrame(bool quiet, Violation* violation);
    // Whether the last CheckFrame found one of those quiet frames.
    // The game changes items, trophies, destinations, the turn, the win, the
    // help, the display mode and the duel only on messages and at a walk's
    // end, so a tool that counts those may skip such a frame.
    bool LastFrameQuiet() const { return lastQuiet; }

private:
    bool CheckGlobals(Violation* violation);
    bool CheckChanged(int slot, Violation* violation);
    bool CheckSounds(Violation* violation);
    bool CheckWinner(Violation* violation);
    int winner = -1;        // the slot that won, once someone has
    size_t soundsSeen = 0;  // sounds already checked in the platform's record
    // Each record as last checked whole. A frame that changed nothing of it
    // but the counters every Draw advances gets only those checked: the
    // rest can break only where it changes (keys, steps, turn ends).
    unsigned char checked[4][kPlayerBytes] = {};
    bool checkedValid[4] = {};
    // What tells a quiet frame from one that can change more, as the last
    // frame checked left it; `steady` once a whole check passed.
    bool steady = false;
    int lastSelecting = 0, lastPlayerCount = 0, lastCurrent = 0;
    int lastSquare = 0;
    bool lastAtRest = true;
    bool lastQuiet = false;
};

}  // namespace harness
