// What the shared platform code asks of the backend it is linked with
// (sdl/ or headless/). Not for the game: only platform/ includes this.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pixel_sink.h"
#include "platform/redraw.h"
#include "platform/setup_step.h"
#include "platform/win32.h"

namespace platform {

struct Window;

namespace backend {

// Moves whatever the system has for us (keys, focus, close) into the queue.
void PumpEvents();
// Called with the queue empty, before PeekMessageA gives up.
void Idle();

// Before WM_CREATE: the window exists, not shown yet.
void WindowCreated(Window& window);
// ShowWindow's command, or kShownAtCreation for a window created visible.
constexpr int kShownAtCreation = -1;
void WindowDestroyed(Window& window);
void WindowShown(Window& window, int command);
void WindowUpdated(Window& window);
void WindowRetitled(Window& window);  // its caption changed
void CursorShown(BOOL show, int displayCount);

// Caption and text as UTF-8. Returns when the box is closed.
void ShowBox(const std::string& caption, const std::string& text);
// The start-up failure report: the whole report, and the message alone.
void ShowTrace(const std::string& report, const std::string& message);
void Pause(DWORD milliseconds);
uint64_t Milliseconds();

bool DisplayAvailable();
// Before any window: whether a window could be made and drawn into.
bool DisplayReachable();
// Whether a set-up step is to fail this once (a test plans it headless; a
// real backend refuses nothing). For LoadImages the question is asked of
// every picture load, with the picture's resource number.
bool Refuses(SetupStep step, int picture = 0);
// Where the display's pixels go: ComposedPixels() for a backend that shows
// them, NoPixels() for one that shows nothing (pixel_sink.h).
PixelSink& Pixels();
// A device was created for the window, in full screen or not.
void DisplayModeSet(HWND window, bool windowed);
// The whole back buffer, 0x00RRGGBB rows, to the window or the screen.
// Outside `changed` it holds what it held at the last present of the same
// pixels; a frame that changed nothing comes with an empty region.
void PresentFrame(HWND window, const uint32_t* pixels, int width, int height, const Region& changed);

// One sound at a time: starts wave resource `id`, looping or waiting to its
// end as asked; -1 (a null name, or a name that is no resource number)
// just ends what plays.
BOOL PlaySound(int id, DWORD flags);

}  // namespace backend
}  // namespace platform
