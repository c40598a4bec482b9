/*
 * Sends key presses through the window procedure and remembers, while each is handled, where it
 * came from. It also holds the installed key sources and the observer as plain pointers that it
 * does not own.
 */
#include "control/frame_keys.h"

#include "control/game_state.h"

namespace {
KeyFrom dispatching = KeyFrom::Keyboard;
ComputerKeySource* computerKeySource = nullptr;
FrameKeySource* frameKeySource = nullptr;
}  // namespace

void DispatchKey(int key, KeyFrom from) {
    MSG message = {};
    message.hwnd = mainWindow;
    message.message = WM_KEYDOWN;
    message.wParam = static_cast<WPARAM>(key);
    message.lParam = 1;  // one press, no repeat
    // DispatchMessageA returns after the window procedure has finished, so the tag covers the
    // whole handling. Restoring the outer tag lets dispatches nest: a Seat key sent during a
    // Shared one leaves Shared in force.
    const KeyFrom outer = dispatching;
    dispatching = from;
    DispatchMessageA(&message);
    dispatching = outer;
}

KeyFrom DispatchingFrom() {
    return dispatching;
}

void DispatchFrameKeys() {
    if (computerKeySource == nullptr)
        return;
    const int key = computerKeySource->NextKey();
    if (key != 0)
        DispatchKey(key, KeyFrom::Seat);
}

bool ComputerTurn() {
    return playerCount > 0 && currentPlayer >= 0 && currentPlayer < kSeats &&
           computerSeats[currentPlayer] != 0;
}

void SetComputerKeySource(ComputerKeySource* source) {
    computerKeySource = source;
}

ComputerKeySource* CurrentComputerKeySource() {
    return computerKeySource;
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
