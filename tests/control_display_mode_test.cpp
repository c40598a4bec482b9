/*
 * Plays scripted steps through the real game loop on the headless platform, to check how Tab, a
 * focus gain and a failed device creation move the game between full screen and a window. Input
 * posted in one step has been handled when the next step begins, with no frame drawn between them;
 * a step that posts nothing is followed by a frame. The steps read the game's globals beside the
 * platform's call log and counters, which also hold what start-up did, so a log is cleared or a
 * count noted before the input under test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "tests/game_run.h"

namespace {

using headless::WindowCall;

// Compares the counts of all five object kinds, so an object left over or not rebuilt after a
// switch shows as a difference.
bool SameLive(const headless::LiveObjects& a, const headless::LiveObjects& b) {
    return a.direct3d == b.direct3d && a.devices == b.devices && a.surfaces == b.surfaces &&
           a.textures == b.textures && a.sprites == b.sprites;
}

std::vector<WindowCall> TakeWindowCalls() {
    // Copied before the clear, so the caller gets the calls made since the log was last emptied.
    std::vector<WindowCall> calls = headless::WindowCalls();
    headless::ClearWindowCalls();
    return calls;
}

void ExpectCalls(const std::vector<WindowCall>& calls,
                 const std::vector<std::pair<WindowCall::Kind, int>>& want) {
    // The lengths must agree before the loop indexes calls by want's size. ASSERT leaves only this
    // helper; the calling step goes on.
    ASSERT_EQ(calls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(calls[i].kind, want[i].first) << "call " << i;
        EXPECT_EQ(calls[i].value, want[i].second) << "call " << i;
    }
}

TEST(DisplayMode, TabSwitchesBothWaysWithTheWindowCallsInOrder) {
    GameRun run;
    headless::LiveObjects atStart{};
    run.steps = {
        [&] {
            atStart = headless::Live();
            EXPECT_EQ(atStart.direct3d, 1);
            EXPECT_EQ(atStart.devices, 1);
            EXPECT_EQ(atStart.textures, 22);
            EXPECT_EQ(atStart.sprites, 1);
            // Drops the calls that start-up made, so the next step sees only those of the Tab.
            headless::ClearWindowCalls();
            headless::PostInput(WM_KEYDOWN, VK_TAB);
        },
        [&] {
            EXPECT_EQ(windowed, 1);
            ExpectCalls(TakeWindowCalls(), {{WindowCall::Show, SW_HIDE},
                                            {WindowCall::Show, SW_SHOWMINIMIZED},
                                            {WindowCall::Show, SW_SHOWDEFAULT},
                                            {WindowCall::Cursor, TRUE}});
            // Equal counts mean that the switch gave up as many objects as it made, the 22
            // textures among them.
            EXPECT_TRUE(SameLive(headless::Live(), atStart));
            headless::PostInput(WM_KEYDOWN, VK_TAB);
        },
        [&] {
            EXPECT_EQ(windowed, 0);
            ExpectCalls(TakeWindowCalls(), {{WindowCall::Cursor, FALSE}});
            EXPECT_TRUE(SameLive(headless::Live(), atStart));
            EXPECT_STREQ(renderer.GetContext().GetErrorText(), "No Error");
        },
        GameRun::Frame(),
    };
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(headless::Boxes().empty());
}

// The first two fields are the state before the focus gain, the next two the state expected after
// it.
struct FocusCase {
    uint8_t windowed, skipNextFocus;
    uint8_t windowedAfter, skipAfter;
    bool switched;
};

class FocusRule : public ::testing::TestWithParam<FocusCase> {};

// In full screen with the skip flag at 1, the focus gain only spends the flag, 1 to 0; with the
// flag at 0 the game turns windowed. In a window neither value changes, so a flag of 1 stays 1.
TEST_P(FocusRule, SwitchesToAWindowOnlyOnALaterFocusGainInFullScreen) {
    const FocusCase& c = GetParam();
    GameRun run;
    int presentsBefore = 0;
    run.steps = {
        [&] {
            // Bring the state to the case's starting point through the real keys.
            if (c.windowed)
                headless::PostInput(WM_KEYDOWN, VK_TAB);
        },
        [&] {
            // Set here and not in the first step, because a Tab posted there is handled only after
            // that step returns. The log and the present count are taken here too, which leaves
            // the Tab's own switch out of them.
            skipNextFocus = c.skipNextFocus;
            headless::ClearWindowCalls();
            presentsBefore = headless::PresentCount();
            headless::PostInput(WM_SETFOCUS);
        },
        [&] {
            EXPECT_EQ(windowed, c.windowedAfter);
            EXPECT_EQ(skipNextFocus, c.skipAfter);
            bool switched = !headless::WindowCalls().empty();
            EXPECT_EQ(switched, c.switched);
            // A switch presents the blue screen of the new set-up once.
            EXPECT_EQ(headless::PresentCount() - presentsBefore, c.switched ? 1 : 0);
        },
    };
    EXPECT_EQ(run.Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FocusRule,
                         ::testing::Values(FocusCase{0, 1, 0, 0, false},  // the window coming up
                                           FocusCase{0, 0, 1, 0, true},   // back from elsewhere
                                           FocusCase{1, 1, 1, 1, false},  // windowed: nothing
                                           FocusCase{1, 0, 1, 0, false}));

// Two Rights take the cursor from 0 to 2, F1 opens the help and Down turns it to page 1. The
// values are checked before the Tab as well, so untouched defaults cannot pass for preserved
// state.
TEST(DisplayMode, TabLeavesTheGameStateAsItWas) {
    GameRun run;
    run.steps = {
        GameRun::Key(VK_RIGHT),
        GameRun::Key(VK_RIGHT),
        GameRun::Key(VK_F1),
        GameRun::Key(VK_DOWN),
        [] {
            EXPECT_EQ(helpOpen, 1);
            EXPECT_EQ(helpScreen.page, 1);
            EXPECT_EQ(characterSelect.cursor, 2);
            headless::PostInput(WM_KEYDOWN, VK_TAB);
        },
        [] {
            EXPECT_EQ(windowed, 1);
            EXPECT_EQ(helpOpen, 1);
            EXPECT_EQ(helpScreen.page, 1);
            EXPECT_EQ(characterSelect.cursor, 2);
            EXPECT_EQ(selecting, 1);
            EXPECT_EQ(playerCount, 0);
        },
    };
    EXPECT_EQ(run.Run(), 0);
}

TEST(DisplayMode, AFailedSwitchDrawsNothingUntilTheNextTabBringsThePictureBack) {
    GameRun run;
    int presents = 0, frames = 0;
    run.steps = {
        [&] {
            // Arms a single failure: the second Tab further down creates its device normally.
            headless::FailNext(headless::FailPoint::CreateD3DDevice);
            headless::PostInput(WM_KEYDOWN, VK_TAB);
        },
        [&] {
            // The mode flips even though the device creation failed, which is why the next Tab
            // leads to full screen.
            EXPECT_EQ(windowed, 1);
            ASSERT_EQ(headless::Boxes().size(), 1u);
            EXPECT_EQ(headless::Boxes()[0].text, "Failed to create Direct3D device.");
            EXPECT_STREQ(renderer.GetContext().GetErrorText(), "CreateD3DDevice()");
            EXPECT_EQ(headless::Live().devices, 0);
            presents = headless::PresentCount();
            frames = headless::FramesSlept();
        },
        GameRun::Frame(),
        GameRun::Frame(),
        [&] {
            EXPECT_EQ(headless::PresentCount(), presents);  // the frames went on, unseen
            // The step that noted the count and the two Frame() steps each pass one frame, 1 + 2 =
            // 3.
            EXPECT_EQ(headless::FramesSlept(), frames + 3);
            headless::PostInput(WM_KEYDOWN, VK_TAB);
        },
        GameRun::Frame(),
        [&] {
            EXPECT_EQ(windowed, 0);
            EXPECT_EQ(headless::Live().devices, 1);
            EXPECT_EQ(headless::PresentCount(), presents + 2);  // set-up's blue, then a frame
            // The error text keeps the name of the step that failed earlier.
            EXPECT_STREQ(renderer.GetContext().GetErrorText(), "CreateD3DDevice()");
        },
    };
    EXPECT_EQ(run.Run(), 0);
}

TEST(DisplayMode, ReleaseAllEmptiesEverythingAndASecondCallDoesNothing) {
    GameRun run;
    run.steps = {[] {
                     D3DContext& context = renderer.GetContext();
                     context.ReleaseAll();
                     headless::LiveObjects live = headless::Live();
                     EXPECT_EQ(live.direct3d + live.devices + live.surfaces + live.textures + live.sprites,
                               0);
                     EXPECT_EQ(context.GetDevice(), nullptr);
                     EXPECT_EQ(context.GetBackBuffer(), nullptr);
                     // Device and back buffer are already null here, so this call has nothing left
                     // to release.
                     context.ReleaseAll();
                     EXPECT_EQ(headless::Live().surfaces, 0);
                     // Without a display the loop goes on and draws nothing.
                 },
                 GameRun::Frame()};
    EXPECT_EQ(run.Run(), 0);
}

// The display that each set-up builds follows the mode the game is in: full
// screen at start, then whatever Tab or a later focus gain has switched to.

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
    // Each entry becomes two steps, one that posts and one that checks, since the input is handled
    // only once the posting step has returned.
    for (size_t i = 0; i < switches.size(); ++i) {
        // A copy for the lambdas to capture by value: they run inside Run(), after this loop has
        // ended.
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
