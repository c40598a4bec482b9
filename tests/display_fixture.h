// A fresh display set up as the game sets it up, without the frame loop.
#pragma once

#include <gtest/gtest.h>

#include "control/game_state.h"
#include "platform/headless/headless.h"

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        ResetGameState();
        RegisterWindowClass(GetModuleHandleA(nullptr));
        CreateMainWindow(GetModuleHandleA(nullptr));
        renderer.SetWindow(mainWindow);
        ASSERT_EQ(renderer.GetContext().Init(true), 0);
    }
    void TearDown() override { ResetGameState(); }

    // The back buffer's colour at (x, y), 0x00RRGGBB.
    static uint32_t Pixel(int x, int y) { return headless::BackBuffer()[y * 640 + x] & 0xFFFFFF; }
    static void ClearTo(uint32_t colour) {
        renderer.GetContext().GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | colour, 0.0f, 0);
    }
};
