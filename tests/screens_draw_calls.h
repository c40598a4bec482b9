// Building and printing the Renderer calls the drawing tests expect.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "control/game_state.h"
#include "graphics/draw_log.h"

inline DrawCall Board() {
    return {DrawCall::Board, 0, 0, 0, 0, 0, 0, 0};
}
inline DrawCall Cell(int cell, int columns, int x, int y, int slot, int width, int height) {
    return {DrawCall::Cell, cell, columns, x, y, slot, width, height};
}
inline DrawCall Sprite(int cell, int x, int y, int slot) {
    return {DrawCall::Sprite, cell, 0, x, y, slot, 0, 0};
}

inline void PrintTo(const DrawCall& c, std::ostream* os) {
    switch (c.kind) {
        case DrawCall::Board:
            *os << "Board()";
            break;
        case DrawCall::Cell:
            *os << "Cell(" << c.cell << ", " << c.columns << ", " << c.x << ", " << c.y << ", " << c.slot
                << ", " << c.cellWidth << ", " << c.cellHeight << ")";
            break;
        case DrawCall::Sprite:
            *os << "Sprite(" << c.cell << ", " << c.x << ", " << c.y << ", " << c.slot << ")";
            break;
    }
}

// Attaches a log to the shared renderer for the test's lifetime. No display
// is set up: the renderer records each call before it looks for one.
class DrawLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.Clear();
        renderer.SetDrawLog(&log);
    }
    void TearDown() override { renderer.SetDrawLog(nullptr); }

    std::vector<DrawCall> Calls() const {
        EXPECT_EQ(log.dropped, 0);
        return std::vector<DrawCall>(log.calls, log.calls + log.count);
    }
    std::vector<DrawCall> TakeCalls() {
        std::vector<DrawCall> calls = Calls();
        log.Clear();
        return calls;
    }

    static DrawLog log;
};

inline DrawLog DrawLogTest::log;
