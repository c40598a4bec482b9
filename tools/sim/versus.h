// Whole games headless with computer players in some seats and, in the
// others, a plain player who rolls, takes the first destination offered and
// never uses an item. Every frame is checked against the invariants, and
// every key that reaches the window procedure is kept with where it came from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace versus {

struct Options {
    int seats = 2;  // 1..4
    bool computer[4] = {true, false, false, false};
    uint32_t seed = 1;          // the game's dice
    uint64_t computerSeed = 1;  // the computer players' own generator
    long long maxFrames = 400000;
};

struct Key {
    int key;
    bool fromSeat;    // pressed by a computer player, not the keyboard
    int player;       // the current player when it arrived (-1 during the selection)
    long long frame;  // frames drawn before it arrived
};

struct Outcome {
    bool broken = false, finished = false;
    int winner = -1;
    long long frames = 0;
    std::string violation;
    std::vector<Key> keys;
};

Outcome Play(const Options& options, bool keepKeys);

// The command line of tumblewick-sim --versus; returns the exit status.
int Main(int argc, char** argv);

}  // namespace versus
