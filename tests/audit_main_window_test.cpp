// The main window as the game creates it: place, outer size that leaves a
// 640 x 480 drawing area inside the frame, style, and the program's own icon.
#include <gtest/gtest.h>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "platform/window_system.h"

namespace {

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
    EXPECT_EQ(window->width, 648);
    EXPECT_EQ(window->height, 514);
    EXPECT_EQ(window->style, static_cast<DWORD>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(platform::IconResource(window->smallIcon), 140);
    headless::Reset();
    ResetGameState();
}

}  // namespace
