// Linked only into the test build of the game for the real-window clicks:
// the same dice as tests/xvfb/clicks.txt (4 and 6 onto the item square, the
// item drawn, then 2 and 3).
#include "rules/random/tape.h"

namespace {

constexpr int kRolls[] = {16384, 27306, 0, 5462, 10923, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

struct TapeLoader {
    TapeLoader() {
        for (int value : kRolls) TapePush(value);
    }
} tapeLoader;

}  // namespace
