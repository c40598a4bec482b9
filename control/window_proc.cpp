#include "control/frame_keys.h"
#include "control/game_state.h"
#include "control/pointer.h"

void ToggleDisplayMode() {
    if (windowed == 0)
        ShowWindow(mainWindow, SW_HIDE);
    windowed = !windowed;
    D3DContext& context = renderer.GetContext();
    context.ReleaseAll();
    context.Init(windowed);  // a failed step reports itself; drawing waits for the next good Init
    if (windowed) {
        ShowWindow(mainWindow, SW_SHOWMINIMIZED);
        ShowWindow(mainWindow, SW_SHOWDEFAULT);
        ShowCursor(TRUE);
    } else {
        ShowCursor(FALSE);
    }
}

namespace {

// The receivers every machine of a shared game runs alike.
void DispatchToGame(int key) {
    if (playerCount != 0) {
        currentPlayer = players[currentPlayer].HandleKey(key) % playerCount;
    } else if (selecting) {
        HandleSelectionKey(key);
    }
}

void Observe(int key, KeyFrom from) {
    if (GameObserver* observer = CurrentGameObserver(); observer != nullptr && from != KeyFrom::Seat)
        observer->KeyReachedGame(key, from == KeyFrom::Shared);
}

void ReceiveKey(int key) {
    const KeyFrom from = DispatchingFrom();
    if (from == KeyFrom::Shared) {
        Observe(key, from);
        DispatchToGame(key);
    } else if (key == VK_ESCAPE) {
        if (CurrentFrameKeySource() == nullptr || !CurrentFrameKeySource()->HoldEscape())
            PostQuitMessage(0);
    } else if (key == VK_F1) {
        Observe(key, from);
        helpOpen = 1;
    } else if (key == VK_TAB) {
        ToggleDisplayMode();
    } else if (helpOpen) {
        Observe(key, from);
        helpOpen = helpScreen.HandleKey(key);
    } else if (playerCount != 0 && ComputerTurn() && from != KeyFrom::Seat) {
        // the keyboard waits while the computer plays
    } else if (CurrentFrameKeySource() != nullptr && CurrentFrameKeySource()->TakeLocalKey(key)) {
        // it comes back as a shared key in the frame it belongs to
    } else {
        Observe(key, from);
        DispatchToGame(key);
    }
}

// The first focus gain in full screen is the window coming up; any later one
// means the player switched away and back, so the game returns in a window.
void OnFocusGained() {
    if (windowed)
        return;
    if (skipNextFocus) {
        skipNextFocus = 0;
        return;
    }
    ToggleDisplayMode();
}

}  // namespace

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_PAINT:
            ValidateRect(mainWindow, nullptr);
            return 0;
        case WM_SETFOCUS:
            OnFocusGained();
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_KEYDOWN:
            ReceiveKey(static_cast<int>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:  // the second button picks for the computer, as C does
            pointer::PressAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), message == WM_RBUTTONDOWN);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}
