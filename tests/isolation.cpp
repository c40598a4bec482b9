// Every test starts from nothing: whatever a test left set up (a display, a
// window, queued messages, a dice tape) is put back after it, so the suites
// pass the same in one process as one by one.
#include <gtest/gtest.h>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "rules/random/tape.h"

namespace {

class ResetAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        ResetGameState();
        headless::Reset();
        TapeClear();
        SetRandomObserver(nullptr, nullptr);
        SetSeedSource(nullptr);
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
    return true;
}();

}  // namespace
