/*
 * Runs the game's own WinMain on the headless platform and checks what start-up leaves behind,
 * through the game's globals and the headless records of windows, boxes, sleeps and presents.
 * Successful starts go through GameRun, whose steps are called while the loop idles, so a check
 * placed in a step sees the state after set-up. Failing starts reset both sides, arm the failure
 * and then call WinMain directly, expecting it to return 1. The last test skips WinMain and only
 * registers the class and creates the window.
 */
#include <gtest/gtest.h>

#include <string>

#include "control/game_state.h"
#include "graphics/d3d_context.h"
#include "graphics/image_catalogue.h"
#include "platform/headless/headless.h"
#include "platform/window_system.h"
#include "tests/game_run.h"

namespace {

using headless::FailPoint;
using headless::WindowCall;

TEST(StartUp, BuildsTheGameAndShowsTheWindowBeforeTheLoop) {
    GameRun run;
    // Proves the step ran; without it, a loop that ended early would pass with no expectation
    // tested.
    bool checked = false;
    run.steps.push_back([&] {
        checked = true;
        EXPECT_TRUE(headless::WindowExists());
        EXPECT_EQ(headless::WindowClassName(), "Tumblewick");
        EXPECT_EQ(headless::WindowCaption(), "Tumblewick");
        EXPECT_EQ(playerCount, 0);
        EXPECT_EQ(currentPlayer, 0);
        EXPECT_EQ(selecting, 1);
        EXPECT_EQ(windowed, 0);
        EXPECT_EQ(helpOpen, 0);
        // All four slots are filled although playerCount is still 0, and they share the one
        // renderer, dice and duel by pointer.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(picks[i], 5);
            EXPECT_EQ(players[i].slot, i);
            EXPECT_EQ(players[i].character, i);
            EXPECT_EQ(players[i].coins, 200);
            EXPECT_EQ(players[i].square, 0);
            EXPECT_EQ(players[i].renderer, &renderer);
            EXPECT_EQ(players[i].dice, &dice);
            EXPECT_EQ(players[i].duel, &duel);
        }
        for (int v : dice.values) EXPECT_EQ(v, 6);
        EXPECT_EQ(duel.popupFrames, 0);
        EXPECT_EQ(helpScreen.page, 0);
        EXPECT_EQ(characterSelect.cursor, 0);
        EXPECT_STREQ(renderer.GetContext().GetErrorText(), "No Error");
        // Shown, painted and the pointer hidden, in that order, before any frame.
        const auto& calls = headless::WindowCalls();
        // Must come before the indexing: n is unsigned, so with two calls n - 3 would wrap to a
        // huge index. A failure here leaves only this lambda.
        ASSERT_GE(calls.size(), 3u);
        // Counting back from the end ignores earlier calls and also shows that nothing followed
        // the hiding of the pointer.
        size_t n = calls.size();
        EXPECT_EQ(calls[n - 3].kind, WindowCall::Show);
        EXPECT_EQ(calls[n - 3].value, SW_SHOWDEFAULT);
        EXPECT_EQ(calls[n - 2].kind, WindowCall::Update);
        EXPECT_EQ(calls[n - 1].kind, WindowCall::Cursor);
        EXPECT_EQ(calls[n - 1].value, FALSE);
        EXPECT_EQ(headless::FramesSlept(), 0);
    });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST(StartUp, EscapeEndsTheLoopBeforeTheNextFrame) {
    GameRun run;
    run.steps = {GameRun::Frame(), GameRun::Frame(), GameRun::Key(VK_ESCAPE),
                 [] { ADD_FAILURE() << "a frame loop step ran after Escape"; }};
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(headless::FramesSlept(), 2);
    EXPECT_EQ(headless::PresentCount(), 3);  // the blue screen of set-up, then two frames
}

struct FailureCase {
    FailPoint point;
    const char* box;  // the failing step's own box, or null
    const char* errorText;
};

class StartUpFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StartUpFailure, ReportsTheStepAndNeverRunsTheLoop) {
    const FailureCase& c = GetParam();
    GameRun run;
    run.steps.push_back([] { ADD_FAILURE() << "the frame loop ran after a failed set-up"; });
    // Set up by hand instead of through run.Run(), so the failure is armed after the resets and
    // before WinMain.
    headless::Reset();
    ResetGameState();
    headless::FailNext(c.point, kSurfaceBitmap[kSurfaceSlots - 1]);  // the load set-up reports
    headless::SetIdleHook(&GameRun::OnIdle, &run);
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT), 1);
    // The hook holds a pointer to the local run, so it is cleared before any ASSERT below can
    // return.
    headless::SetIdleHook(nullptr, nullptr);

    EXPECT_STREQ(renderer.GetContext().GetErrorText(), c.errorText);
    const auto& boxes = headless::Boxes();
    // The trace box appears in every case; a step with its own box puts that one first, making
    // two.
    size_t expected = c.box ? 2 : 1;
    ASSERT_EQ(boxes.size(), expected);
    if (c.box) {
        EXPECT_EQ(boxes[0].caption, "DirectX Error");
        EXPECT_EQ(boxes[0].text, c.box);
    }
    EXPECT_EQ(boxes.back().caption, "DXTrace");
    EXPECT_EQ(boxes.back().text, c.errorText);
    // The report names the source as it lies in the tree, never the folder it was built in.
    const std::string& report = headless::TraceReport();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(report.rfind("File: control/winmain.cpp\nLine: ", 0), 0u) << report;
    EXPECT_NE(report.find(std::string("\n") + c.errorText), std::string::npos) << report;
    EXPECT_EQ(headless::FramesSlept(), 0);
    // Not even the blue screen was presented, so it comes after the last step that can fail here.
    EXPECT_EQ(headless::PresentCount(), 0);
    EXPECT_TRUE(headless::WindowExists());  // created visible, it stays until exit
}

// Box texts are compared exactly, including the run of spaces. A failed image load has no box of
// its own and leaves the error text at "No Error".
INSTANTIATE_TEST_SUITE_P(
    EachStep, StartUpFailure,
    ::testing::Values(
        FailureCase{FailPoint::CreateD3DObject, "Couldn\u2019t create DirectX object.", "CreateD3DObject()"},
        FailureCase{FailPoint::CheckDisplayMode,
                    "The required display mode is             not available on this system.",
                    "CheckDisplayMode()"},
        FailureCase{FailPoint::CreateD3DDevice, "Failed to create Direct3D device.", "CreateD3DDevice()"},
        FailureCase{FailPoint::LoadImages, nullptr, "No Error"}));

// A missing display stops at the same first step as a failed CreateD3DObject.
TEST(StartUp, NoDisplayAtAllIsReportedAndTheGameFails) {
    GameRun run;
    headless::Reset();
    ResetGameState();
    headless::SetDisplayAvailable(false);
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT), 1);
    ASSERT_EQ(headless::Boxes().size(), 2u);
    EXPECT_EQ(headless::Boxes()[0].caption, "DirectX Error");
    EXPECT_EQ(headless::Boxes()[1].text, "CreateD3DObject()");
    EXPECT_EQ(headless::FramesSlept(), 0);
}

// The main window as the game creates it: place, outer size that leaves a
// 640 x 480 drawing area inside the frame, style, and the program's own icon.

TEST(MainWindow, CreatedVisibleAtItsPlaceWithTheFramedSizeAndTheProgramsIcon) {
    headless::Reset();
    ResetGameState();
    RegisterWindowClass(GetModuleHandleA(nullptr));
    CreateMainWindow(GetModuleHandleA(nullptr));
    ASSERT_NE(mainWindow, nullptr);
    const platform::Window* window = platform::FindWindowRecord(mainWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->className, "Tumblewick");
    EXPECT_EQ(window->caption, "Tumblewick");
    EXPECT_EQ(window->x, 100);
    EXPECT_EQ(window->y, 100);
    // The frame adds 648 - 640 = 8 pixels across and 514 - 480 = 34 down, title bar included.
    EXPECT_EQ(window->width, 648);
    EXPECT_EQ(window->height, 514);
    EXPECT_EQ(window->style, static_cast<DWORD>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(platform::IconResource(window->smallIcon), 140);
    headless::Reset();
    ResetGameState();
}

}  // namespace
