#include "control/frame_keys.h"

#include "control/game_state.h"
#include "players/computer_player.h"

uint8_t computerSeats[4];

namespace {
bool dispatchingSeatKey = false;
}

void DispatchFrameKeys() {
    const int key = computer::NextComputerKey();
    if (key != 0)
        DispatchSeatKey(key);
}

void DispatchSeatKey(int key) {
    MSG message = {};
    message.hwnd = mainWindow;
    message.message = WM_KEYDOWN;
    message.wParam = static_cast<WPARAM>(key);
    message.lParam = 1;  // one press, no repeat
    dispatchingSeatKey = true;
    DispatchMessageA(&message);
    dispatchingSeatKey = false;
}

bool KeyFromSeat() {
    return dispatchingSeatKey;
}

bool ComputerTurn() {
    return playerCount > 0 && currentPlayer >= 0 && currentPlayer < 4 && computerSeats[currentPlayer] != 0;
}

namespace {
bool dispatchingShared = false;
FrameKeySource* frameKeySource = nullptr;
}  // namespace

void DispatchSharedKey(int key) {
    MSG message = {};
    message.hwnd = mainWindow;
    message.message = WM_KEYDOWN;
    message.wParam = static_cast<WPARAM>(key);
    message.lParam = 1;
    dispatchingShared = true;
    DispatchMessageA(&message);
    dispatchingShared = false;
}

bool KeyIsShared() {
    return dispatchingShared;
}

void SetFrameKeySource(FrameKeySource* source) {
    frameKeySource = source;
}

FrameKeySource* CurrentFrameKeySource() {
    return frameKeySource;
}

namespace {
GameObserver* gameObserver = nullptr;
}

void SetGameObserver(GameObserver* observer) {
    gameObserver = observer;
}

GameObserver* CurrentGameObserver() {
    return gameObserver;
}
