// The web backend: the page (tumblewick-page.js) owns the canvas, the keys,
// the focus, full screen, the dialog and Web Audio; this side turns them into
// the window system's messages and hands it frames and sounds. Every wait is
// a tw_js_sleep, which Asyncify turns into a return to the browser.
#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/media.h"
#include "platform/mmsystem.h"
#include "platform/program.h"
#include "platform/redraw.h"
#include "platform/web/web_keymap.h"
#include "platform/window_system.h"

// clang-format off
// emscripten_sleep with the least glue a waiting game can have, since the
// glue cost more than the game's frame: one buffer for the saved stack for
// the whole run, one timer callback, nothing allocated a frame, and the
// engine's own exports (asyncify_exports.js) rather than the glue's wrapped
// ones. Every wait is inside main. A frame's pause tells the page the frame
// is done, and a frame the page holds back (a test giving frames out) waits
// without waking the game.
EM_JS(void, tw_js_sleep, (int milliseconds, int frame), {
    const w = Module.twExports;
    const s = Module.twSleep || (Module.twSleep = {
        data: _malloc(12 + Asyncify.StackSize),
        frame: false,
        rewinding: false,
        timer: null,
        wake: () => {
            if (ABORT) return;
            s.timer = null;
            if (s.frame && Module.tw.held()) {
                setTimeout(s.wake, 2);
                return;
            }
            s.rewinding = true;
            w.asyncify_start_rewind(s.data);
            w.main();
            if (Asyncify.state === Asyncify.State.Unwinding) {  // waiting again
                w.asyncify_stop_unwind();
                Asyncify.state = Asyncify.State.Normal;
            }
        },
    });
    if (s.rewinding) {
        s.rewinding = false;
        w.asyncify_stop_rewind();
        return;
    }
    if (frame) Module.tw.frameDone();
    s.frame = frame !== 0;
    HEAP32[s.data >> 2] = s.data + 12;
    HEAP32[(s.data + 4) >> 2] = s.data + 12 + Asyncify.StackSize;
    // The first wait unwinds out of the glue's own call of main, which
    // stops the unwind on seeing this state.
    Asyncify.state = Asyncify.State.Unwinding;
    Asyncify.currData = s.data;
    w.asyncify_start_unwind(s.data);
    // A room's tab waits on timers a hidden tab does not slow (tumblewick-rooms.js).
    s.timer = (Module.twLater || setTimeout)(s.wake, Module.tw.pace(milliseconds));
});
// A wait that is not a frame's ends when the room's socket hears something
// (tumblewick-rooms.js), as the desktop's poll would return.
EM_JS(void, tw_js_frame_done, (), { Module.tw.frameDone(); });
EM_JS(int, tw_js_take_event, (char* code, int size, int* flags), {
    const e = Module.tw.takeEvent();
    if (!e) return 0;
    stringToUTF8(e.code || "", code, size);
    HEAP32[flags >> 2] = e.flags || 0;
    return e.type;
});
EM_JS(void, tw_js_key_posted, (int message, int key), { Module.tw.keyPosted(message, key); });
EM_JS(int, tw_js_display_available, (), { return Module.tw.displayAvailable() ? 1 : 0; });
EM_JS(void, tw_js_present, (const uint8_t* rgba, int width, int height, int left, int top, int right, int bottom), {
    Module.tw.present(HEAPU8, rgba, width, height, left, top, right, bottom);
});
EM_JS(void, tw_js_full_screen, (int on), { Module.tw.setFullScreen(!!on); });
EM_JS(void, tw_js_cursor, (int shown), { Module.tw.setCursor(!!shown); });
EM_JS(void, tw_js_title, (const char* caption), { document.title = UTF8ToString(caption); });
EM_JS(void, tw_js_show_box, (const char* caption, const char* text), {
    Module.tw.showBox(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(int, tw_js_box_open, (), { return Module.tw.boxOpen() ? 1 : 0; });
EM_JS(int, tw_js_audio_running, (), { return Module.tw.audioRunning() ? 1 : 0; });
EM_JS(int, tw_js_sound_milliseconds, (int id, int loop), { return Module.tw.soundMilliseconds(id, !!loop); });
EM_JS(int, tw_js_start_sound, (int id, int loop, int milliseconds), {
    return Module.tw.startSound(id, !!loop, milliseconds) ? 1 : 0;
});
EM_JS(void, tw_js_stop_sound, (), { Module.tw.stopSound(); });
EM_JS(void, tw_js_game_ended, (int code), { Module.tw.gameEnded(code); });
// clang-format on

namespace platform::backend {
namespace {

// What the page reports; the numbers are shared with tumblewick-page.js.
enum PageEvent { kKeyDown = 1, kKeyUp = 2, kFocusGained = 3, kPress = 4, kSecondPress = 5 };
enum KeyFlags { kAlt = 1, kRepeat = 2 };

std::vector<uint8_t> rgba;                // the frame as the canvas takes it
const uint32_t* convertedFrom = nullptr;  // the back buffer rgba holds, or null

// Into the canvas's byte order, inside one box of the frame.
void Convert(const uint32_t* frame, int width, const Box& box) {
    for (int y = box.top; y < box.bottom; ++y) {
        const uint32_t* from = frame + static_cast<size_t>(y) * width + box.left;
        uint8_t* to = rgba.data() + (static_cast<size_t>(y) * width + box.left) * 4;
        for (int x = box.left; x < box.right; ++x, ++from, to += 4) {
            const uint32_t p = *from;
            to[0] = static_cast<uint8_t>(p >> 16);
            to[1] = static_cast<uint8_t>(p >> 8);
            to[2] = static_cast<uint8_t>(p);
            to[3] = 0xFF;
        }
    }
}

}  // namespace

void PumpEvents() {
    char code[32];
    int flags = 0;
    while (int type = tw_js_take_event(code, sizeof code, &flags)) {
        if (type == kFocusGained) {
            PostToQueue(nullptr, WM_SETFOCUS);
            continue;
        }
        if (type == kPress || type == kSecondPress) {  // a click or tap; flags: x, and y in the high word
            PostToQueue(nullptr, type == kPress ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, 0,
                        static_cast<LPARAM>(flags));
            continue;
        }
        const web::KeyRow* row = web::FindKeyRow(code);
        if (row == nullptr || (type != kKeyDown && type != kKeyUp))
            continue;
        bool down = type == kKeyDown;
        bool alt = (flags & kAlt) != 0;
        UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        // Packed as on the desktop: repeat count 1, the scancode, Alt, whether the key was down before.
        LPARAM lParam = 1 | (static_cast<LPARAM>(row->usage & 0xFF) << 16);
        if (alt)
            lParam |= LPARAM{1} << 29;
        if ((flags & kRepeat) || !down)
            lParam |= LPARAM{1} << 30;
        if (!down)
            lParam |= LPARAM{1} << 31;
        PostToQueue(nullptr, message, static_cast<WPARAM>(row->key), lParam);
        tw_js_key_posted(static_cast<int>(message), row->key);
    }
}

void Idle() {}

void WindowCreated(Window&) {}
void WindowDestroyed(Window&) {}

// The canvas is the window and is always on the page; like the desktop, a
// window that comes back from hidden or minimised gains the focus.
void WindowShown(Window& window, int command) {
    if (command == SW_HIDE || command == SW_SHOWMINIMIZED) {
        window.focused = false;
    } else if (!window.focused) {
        window.focused = true;
        SendToWindow(HandleOf(window), WM_SETFOCUS);
    }
}

void WindowUpdated(Window&) {}

void WindowRetitled(Window& window) {
    tw_js_title(window.caption.c_str());
}

void CursorShown(BOOL, int displayCount) {
    tw_js_cursor(displayCount >= 0 ? 1 : 0);
}

void ShowBox(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    tw_js_show_box(caption.c_str(), text.c_str());
    while (tw_js_box_open()) tw_js_sleep(20, 0);
}

void ShowTrace(const std::string& report, const std::string&) {
    ShowBox("DXTrace", report);
}

void Pause(DWORD milliseconds) {
    if (PauseHook hook = CurrentPauseHook()) {
        tw_js_frame_done();
        hook(milliseconds);
        return;
    }
    tw_js_sleep(static_cast<int>(milliseconds), 1);
}

uint64_t Milliseconds() {
    return static_cast<uint64_t>(emscripten_get_now());
}

bool DisplayAvailable() {
    return tw_js_display_available() != 0;
}
bool DisplayReachable() {
    return tw_js_display_available() != 0;
}

bool Refuses(SetupStep step, int picture) {
    return web::PlannedRefusal(step, picture);
}

PixelSink& Pixels() {
    return ComposedPixels();
}

void DisplayModeSet(HWND, bool windowed) {
    tw_js_full_screen(windowed ? 0 : 1);
}

// As on the desktop: the platform composes only what changed since the last
// present (platform/redraw.h), and only that goes to the canvas; a waiting
// game's frame changes nothing and shows nothing.
void PresentFrame(HWND, const uint32_t* frame, int width, int height, const Region& changed) {
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    if (convertedFrom != frame || rgba.size() != bytes) {
        rgba.resize(bytes);
        convertedFrom = frame;
        const Box screen{0, 0, width, height};
        Convert(frame, width, screen);
        tw_js_present(rgba.data(), width, height, screen.left, screen.top, screen.right, screen.bottom);
        return;
    }
    if (changed.Empty())
        return;  // the picture on the canvas already
    Box around = changed[0];
    for (int i = 0; i < changed.Count(); ++i) {
        const Box& box = changed[i];
        Convert(frame, width, box);
        around = {std::min(around.left, box.left), std::min(around.top, box.top),
                  std::max(around.right, box.right), std::max(around.bottom, box.bottom)};
    }
    // One present a frame; what lies between the boxes is converted already.
    tw_js_present(rgba.data(), width, height, around.left, around.top, around.right, around.bottom);
}

BOOL PlaySound(int id, DWORD flags) {
    tw_js_stop_sound();  // any sound ends the one that plays
    // The page decodes the sounds (Opus) and knows each one's length as the
    // desktop counts it from the PCM; -1 while it cannot play it yet.
    bool async = (flags & SND_ASYNC) != 0;
    bool loop = async && (flags & SND_LOOP) != 0;
    int length = id < 0 || !tw_js_audio_running() ? -1 : tw_js_sound_milliseconds(id, loop ? 1 : 0);
    if (length < 0)
        return FALSE;  // silence; a waiting cue returns at once
    if (!tw_js_start_sound(id, loop ? 1 : 0, length))
        return FALSE;
    if (!async)
        tw_js_sleep(length, 0);
    return TRUE;
}

}  // namespace platform::backend

namespace {
int RunGame() {
    char commandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}
}  // namespace

int main() {
    // A program may wrap the game (an online room); without one it starts as ever.
    platform::ProgramHook hook = platform::CurrentProgramHook();
    int result = hook != nullptr ? hook(0, nullptr, &RunGame) : RunGame();
    tw_js_game_ended(result);
    return result;
}
