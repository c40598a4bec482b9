// Runs the real start-up and frame loop headless, driven by a list of steps:
// each time the queue runs dry the next step runs; a step that posts nothing
// lets one frame be drawn. When the steps run out, Escape ends the game.
#pragma once

#include <functional>
#include <vector>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "rules/random/tape.h"

struct GameRun {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    bool escaped = false;

    static void OnIdle(void* user) {
        auto* run = static_cast<GameRun*>(user);
        if (run->next < run->steps.size()) {
            run->steps[run->next++]();
        } else if (!run->escaped) {
            run->escaped = true;
            headless::PostInput(WM_KEYDOWN, VK_ESCAPE);
        }
    }

    // Fresh platform and game state, then WinMain to its end.
    int Run() {
        headless::Reset();
        ResetGameState();
        TapeClear();
        headless::SetIdleHook(&GameRun::OnIdle, this);
        int result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
        headless::SetIdleHook(nullptr, nullptr);
        return result;
    }

    static std::function<void()> Key(int key) {
        return [key] { headless::PostInput(WM_KEYDOWN, key); };
    }
    static std::function<void()> Frame() {
        return [] {};
    }
};
