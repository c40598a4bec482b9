// The shared window system: classes, windows, the one message queue and the
// default processing. The backends add what the screen and the user give.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32.h"

namespace platform {

struct Window {
    WNDPROC procedure = nullptr;
    std::string className;  // UTF-8
    std::string caption;    // UTF-8
    DWORD style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HICON smallIcon = nullptr;
    bool visible = false;
    bool minimized = false;
    bool focused = false;  // kept by a backend that has no real focus to follow
    bool destroyed = false;
    void* native = nullptr;  // the backend's own window, if it has one
};

// An icon handle names an icon group resource; 0 is the system's own.
int IconResource(HICON icon);

// The window a handle names while it exists, else null.
Window* FindWindowRecord(HWND window);
// The window created last that still exists: the one input goes to.
HWND MainWindow();
// The window created last, existing or not (its names stay readable).
Window* LastWindowRecord();
HWND HandleOf(const Window& window);

// Calls the window procedure at once, as sending a message does.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues a message; a null window means the main window at the time it is taken.
// A close, a destroy, Escape and Alt+F4 always find a place; other messages
// are dropped once the queue is full, and keys going down once 200 of them wait.
void PostToQueue(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The user asking for the end (the close box, Alt+F4, a signal): it goes
// ahead of every message waiting, so a close is honoured at the next look at
// the queue whatever was typed before it.
void PostEndRequest(HWND window, UINT message = WM_CLOSE, WPARAM wParam = 0, LPARAM lParam = 0);
void PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool ahead);
bool QueueEmpty();
// Messages turned away since the last reset.
size_t DroppedMessages();

// Forgets every class, window and message and the quit request.
void ResetWindowSystem();

}  // namespace platform
