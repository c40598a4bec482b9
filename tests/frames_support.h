// Whole frames through the real start-up and frame loop: each Snap step hands
// over what the Renderer drew since the previous one, then lets a frame draw.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/game_state.h"
#include "graphics/draw_log.h"
#include "rules/random/tape.h"
#include "tests/game_run.h"
#include "tests/key_letters.h"
#include "tests/screens_draw_calls.h"

using Frame = std::vector<DrawCall>;

class FramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.Clear();
        renderer.SetDrawLog(&log);
        SetSeedSource([]() -> uint32_t { return 1; });  // the same game every run
    }
    void TearDown() override {
        SetSeedSource(nullptr);
        renderer.SetDrawLog(nullptr);
        ResetGameState();
    }

    // What was drawn since the last Snap; posts nothing, so a frame follows.
    std::function<void()> Snap() {
        return [this] {
            EXPECT_EQ(log.dropped, 0);
            frames.emplace_back(log.calls, log.calls + log.count);
            log.Clear();
        };
    }
    // Selection keys as letters: L, R, S (Space), U (Up), D (Down), H (Shift), 1 (F1).
    static std::function<void()> Keys(const std::string& keys) {
        return [keys] {
            for (char c : keys) headless::PostInput(WM_KEYDOWN, KeyOfLetter(c));
        };
    }
    // The next rolls come out as these die faces (1..6); then the keys, if
    // any, in the same step (a step that posts nothing lets a frame draw).
    static std::function<void()> Rolls(std::vector<int> faces, const std::string& keys = "") {
        return [faces, keys] {
            for (int face : faces) TapePush((face - 1) * 5462);
            for (char c : keys) headless::PostInput(WM_KEYDOWN, KeyOfLetter(c));
        };
    }

    GameRun run;
    std::vector<Frame> frames;
    static DrawLog log;
};

inline DrawLog FramesTest::log;

// The eight calls of a player standing still with nothing in hand, on the
// given figure frame (0 or 1), facing as its square says.
inline Frame RestingPlayer(int slot, int character, int coins, int square, int x, int y, int figureFrame,
                           int form = 0) {
    const int top = 96 * (slot + 1);
    const int figureSurface = character < 4 ? character : character + 14;
    const bool left = square >= 0 && square <= 20;
    return {
        Cell(character, 1, 0, top, 7, 160, 96),
        Cell(10, 11, 0, top + 24, 6, 16, 16),
        Cell(coins / 1000, 11, 16, top + 24, 6, 16, 16),
        Cell(coins / 100 % 10, 11, 32, top + 24, 6, 16, 16),
        Cell(coins / 10 % 10, 11, 48, top + 24, 6, 16, 16),
        Cell(coins % 10, 11, 64, top + 24, 6, 16, 16),
        Cell(2 * form + figureFrame, 2, 0, top, figureSurface, 16, 24),
        Sprite(8 * form + (left ? 4 : 0), x + 4 * slot, y, character),
    };
}

inline void Append(Frame& to, const Frame& more) {
    to.insert(to.end(), more.begin(), more.end());
}
