// Linked only into the test build of the game for the computer players'
// real-window test: the same dice as tests/xvfb/computer_players.txt.
#include "rules/random/tape.h"

namespace {

constexpr int kRolls[] = {5462,  16384, 21845, 27306, 10923, 16384, 5462,  10923, 0,     5462,  0,
                          0,     5462,  10923, 5462,  10923, 5462,  10923, 5462,  10923, 5462,  10923,
                          5462,  10923, 5462,  10923, 5462,  10923, 5462,  10923, 5462,  10923, 5462,
                          10923, 5462,  10923, 5462,  10923, 5462,  10923, 5462,  10923, 5462,  10923};

struct TapeLoader {
    TapeLoader() {
        for (int value : kRolls) TapePush(value);
    }
} tapeLoader;

}  // namespace
