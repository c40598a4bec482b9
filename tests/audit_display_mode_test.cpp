// The display that each set-up builds follows the mode the game is in: full
// screen at start, then whatever Tab or a later focus gain has switched to.
#include <gtest/gtest.h>

#include <vector>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "tests/game_run.h"

namespace {

struct Switch {
    UINT message;  // what comes in: a Tab key or a focus gain
    uint8_t windowedAfter;
};

TEST(DisplayModeDevice, EverySetUpIsInTheModeTheGameIsIn) {
    // The first focus gain (the window coming up) is spent at creation.
    const std::vector<Switch> switches = {
        {WM_KEYDOWN, 1},   // Tab to a window
        {WM_KEYDOWN, 0},   // Tab back to full screen
        {WM_SETFOCUS, 1},  // back from elsewhere: a window
        {WM_SETFOCUS, 1},  // in a window a focus gain changes nothing
        {WM_KEYDOWN, 0},
    };
    GameRun run;
    run.steps.push_back([] {
        EXPECT_EQ(windowed, 0);
        EXPECT_EQ(skipNextFocus, 0);
        EXPECT_TRUE(headless::FullScreen());
    });
    for (size_t i = 0; i < switches.size(); ++i) {
        const Switch s = switches[i];
        run.steps.push_back([s] {
            if (s.message == WM_KEYDOWN)
                headless::PostInput(WM_KEYDOWN, VK_TAB);
            else
                headless::PostInput(WM_SETFOCUS);
        });
        run.steps.push_back([s, i] {
            SCOPED_TRACE(testing::Message() << "switch " << i);
            EXPECT_EQ(windowed, s.windowedAfter);
            ASSERT_NE(headless::BackBuffer(), nullptr);
            EXPECT_EQ(headless::FullScreen(), s.windowedAfter == 0);
            EXPECT_EQ(headless::Live().devices, 1);
        });
    }
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(headless::Boxes().empty());
    ResetGameState();
}

}  // namespace
