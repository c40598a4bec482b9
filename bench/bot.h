// A compact player for the benchmarks: picks four different characters, then
// for whoever's turn it is uses the first item, rolls and confirms, and lets
// the frames walk the token. Driven from the headless idle hook, so every key
// goes through the real queue, window procedure and key dispatch.
#pragma once

#include <cstdint>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"

struct Bot {
    // Figures 0, 1, 2, 3: four different picks end the selection with four players.
    static constexpr int kSelection[] = {VK_SPACE, VK_RIGHT, VK_SPACE, VK_RIGHT,
                                         VK_SPACE, VK_RIGHT, VK_SPACE};
    static constexpr int kSelectionKeys = sizeof kSelection / sizeof kSelection[0];
    // Enough for the longest game seen; a game still open then counts as unfinished.
    static constexpr int kFrameLimit = 200000;

    bool useItems = true;
    // Stop when someone has won (Escape), or after this many frames of play.
    int stopAfterFrames = kFrameLimit;

    int selectionKey = 0;
    int keysThisFrame = 0;
    int frames = 0;
    bool quitting = false;
    bool won = false;

    void Post(int key) {
        ++keysThisFrame;
        headless::PostInput(WM_KEYDOWN, static_cast<WPARAM>(key));
    }

    void Idle() {
        if (quitting)
            return;
        if (selecting) {
            if (selectionKey < kSelectionKeys)
                Post(kSelection[selectionKey++]);
            return;
        }
        for (int i = 0; i < playerCount; ++i)
            if (players[i].hasWon)
                won = true;
        if (won || frames >= stopAfterFrames) {
            quitting = true;
            Post(VK_ESCAPE);
            return;
        }
        // A few keys, then a frame: a key that changes nothing must not starve the loop.
        if (keysThisFrame >= 3)
            return;
        const Player& p = players[currentPlayer];
        bool atRest = p.walkFrame == 0 && p.targetSquare == p.square;
        if (!atRest)
            return;
        if (p.itemCursor >= 0) {
            Post(VK_SPACE);  // use the item under the cursor
        } else if (p.chosenDestination >= 0) {
            Post(VK_SPACE);  // go
        } else if (useItems && p.items[0] != 0) {
            Post(VK_SHIFT);  // open the menu; the next idle uses the first item
        } else {
            Post(VK_SPACE);  // roll
        }
    }

    void Frame() {
        keysThisFrame = 0;
        if (!selecting)
            ++frames;
    }

    static void OnIdle(void* user) { static_cast<Bot*>(user)->Idle(); }
    static void OnSleep(DWORD, void* user) { static_cast<Bot*>(user)->Frame(); }

    // One whole game through WinMain on a fresh platform and game state.
    void Play(bool composition) {
        headless::Reset();
        headless::SetComposition(composition);
        ResetGameState();
        headless::SetIdleHook(&Bot::OnIdle, this);
        headless::SetSleepHook(&Bot::OnSleep, this);
        WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
        headless::SetIdleHook(nullptr, nullptr);
        headless::SetSleepHook(nullptr, nullptr);
    }
};
