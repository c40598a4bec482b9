// Linked only into the test build of the game: its dice come from this tape,
// so a real-window run can be compared with a headless replay of the same keys.
#include "rules/random/tape.h"

namespace {

constexpr int kRolls[] = {6000, 17000};  // a 2 and a 4: six squares on, a form square

struct TapeLoader {
    TapeLoader() {
        for (int value : kRolls) TapePush(value);
    }
} tapeLoader;

}  // namespace
