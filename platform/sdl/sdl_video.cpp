// The window, its events, the picture and the boxes over SDL.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/compositor.h"
#include "platform/media.h"
#include "platform/program.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_box.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/window_system.h"

namespace platform::sdl {
namespace {

constexpr int kDrawingWidth = 640;  // the drawing area; the frame around it is the window manager's
constexpr int kDrawingHeight = 480;

struct Video {
    bool tried = false;
    bool available = false;
    SDL_Window* window = nullptr;  // the main window's, while it exists
    HWND handle = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;
    int frameWidth = 0, frameHeight = 0;
    // The texture holds the frame of these pixels as they were at the last
    // upload, except where they changed since; null: upload all of it.
    const uint32_t* uploadedFrom = nullptr;
    bool minimizePending = false;
    bool hidePending = false;
    // The room's status, drawn beside the picture where the screen leaves room:
    // the caption once it says more than the one the window was made with.
    std::string createdCaption, caption;
    SDL_Texture* status = nullptr;
    std::string statusText;  // what the texture shows, at that width
    int statusWidth = 0, statusPixelsWide = 0, statusPixelsHigh = 0;
    bool coveringScreen = false;  // full screen done by hand, for want of a window manager
    bool goneTold = false;        // the window destroyed under us was taken as a close
    // The focus the game's own show brings reaches the window inside the show
    // call, as the game expects; the system's report of it comes later, maybe
    // after further keys, and is passed over. Gains are the user's again once
    // the report has had its time. A show that finds the window still holding
    // the system's focus brings no report (a switch keeps the window on the
    // screen), so it expects none: a Tab burst must not pile up expectations
    // that swallow the gain of a user coming back meanwhile.
    bool focused = false;  // as the window was told
    bool ownGainExpected = false;
    bool systemFocusGoing = false;          // taken off the screen for real: its loss is on the way
    Uint64 ownGainUntil = 0;                // set at the first look at the queue after the latest show
    bool windowed = false;                  // as the game last set its display
    int windowWidth = 0, windowHeight = 0;  // the window's size as the player left it, 0: not shown
};

// Measured: the report comes within about 10 ms of the show on a loaded machine.
constexpr Uint64 kOwnGainWait = 1000;

// Gamepads come and go while the game runs; a held D-pad repeats like a held key.
constexpr int kMaxPads = 8;
constexpr Uint64 kRepeatDelay = 400, kRepeatEvery = 100;
struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    int heldButton = -1;
    Uint64 nextRepeat = 0;
};
Pad pads[kMaxPads];

Video video;

// SDL falls back to an invisible driver when there is no screen; only the
// user asking for it by name makes it a display.
bool Requested(const char* driver) {
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (wanted == nullptr)
        return false;
    std::string list = wanted;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool EnsureVideo() {
    if (video.tried)
        return video.available;
    video.tried = true;
    {
        QuietErrors quiet;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr ||
        ((SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) && !Requested(driver))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    video.available = true;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // pads plugged in now arrive as added devices
    return true;
}

void SetIcon(SDL_Window* window, HICON icon) {
    ResourceBytes bytes{};
    PixelBuffer picture;
    int id = IconResource(icon);
    if (id == 0 || !LookUpResource(kResourceIcon, id, &bytes) ||
        !DecodeIcon(bytes.data, bytes.size, &picture))
        return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels.data(), picture.width, picture.height, 32,
                                           picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void Show();

void Upload(const uint32_t* pixels, int width, int height, const Region& changed) {
    if (video.renderer == nullptr || WindowGone())
        return;  // nothing left to draw on
    if (video.frame == nullptr || video.frameWidth != width || video.frameHeight != height) {
        video.uploadedFrom = nullptr;
        if (video.frame != nullptr)
            SDL_DestroyTexture(video.frame);
        video.frame = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        width, height);
        if (video.frame == nullptr)
            return;
        SDL_SetTextureScaleMode(video.frame, SDL_ScaleModeNearest);
        video.frameWidth = width;
        video.frameHeight = height;
    }
    if (video.uploadedFrom != pixels) {
        SDL_UpdateTexture(video.frame, nullptr, pixels, width * 4);
        video.uploadedFrom = pixels;
    } else if (changed.Empty()) {
        return;  // the same picture is on the screen already
    } else {
        for (int i = 0; i < changed.Count(); ++i) {
            const Box& box = changed[i];
            SDL_Rect rect = {box.left, box.top, box.right - box.left, box.bottom - box.top};
            SDL_UpdateTexture(video.frame, &rect, pixels + static_cast<size_t>(box.top) * width + box.left,
                              width * 4);
        }
    }
    Show();
}

constexpr int kStatusInset = 8;
constexpr int kNarrowestStatus = 120;  // a side band narrower than this shows nothing

// The status over a band of the screen outside the picture, fitted to it.
void DrawStatus(const Placement& place, int outputWidth, int outputHeight) {
    if (video.caption.empty() || video.caption == video.createdCaption)
        return;
    SDL_Rect band;
    if (place.y >= 2 * kStatusInset + 12)
        band = {0, 0, outputWidth, place.y};  // above the picture
    else if (place.x >= kNarrowestStatus)
        band = {0, 0, place.x, outputHeight};  // beside it
    else
        return;  // the picture has the whole screen
    int width = band.w - 2 * kStatusInset;
    if (video.status == nullptr || video.statusText != video.caption || video.statusWidth != width) {
        if (video.status != nullptr)
            SDL_DestroyTexture(video.status);
        video.status = nullptr;
        video.statusText = video.caption;
        video.statusWidth = width;
        TextPicture text;
        if (!DrawTextLines(video.window, video.caption, width, &text))
            return;
        video.status = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         text.width, text.height);
        if (video.status == nullptr)
            return;
        SDL_UpdateTexture(video.status, nullptr, text.pixels.data(), text.width * 4);
        SDL_SetTextureBlendMode(video.status, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(video.status, 0xD8, 0xD0, 0xB8);
        video.statusPixelsWide = text.width;
        video.statusPixelsHigh = text.height;
    }
    int shownHigh = std::min(video.statusPixelsHigh, band.h - 2 * kStatusInset);
    if (shownHigh <= 0)
        return;
    SDL_Rect from = {0, 0, video.statusPixelsWide, shownHigh};
    SDL_Rect to = {band.x + (band.w - video.statusPixelsWide) / 2, band.y + kStatusInset,
                   video.statusPixelsWide, shownHigh};
    if (band.w == outputWidth)
        to.y = band.y + (band.h - shownHigh) / 2;  // a band above: in its middle
    else
        to.x = band.x + kStatusInset;
    SDL_RenderCopy(video.renderer, video.status, &from, &to);
}

// The last frame again, from the texture that holds it (no copy of our own).
void Show() {
    if (video.renderer == nullptr || video.frame == nullptr || WindowGone())
        return;
    int width = video.frameWidth, height = video.frameHeight;
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(video.renderer, &outputWidth, &outputHeight);  // real pixels, high-DPI too
    Placement place = FitFrame(width, height, outputWidth, outputHeight);
    SDL_Rect target = {place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video.renderer);
    SDL_RenderCopy(video.renderer, video.frame, nullptr, &target);
    DrawStatus(place, outputWidth, outputHeight);
    SDL_RenderPresent(video.renderer);
}

void Redraw() {
    Show();
}

// The shown game window a box stands over, as X knows it.
unsigned long ShownWindowId() {
    if (video.window == nullptr || (SDL_GetWindowFlags(video.window) & SDL_WINDOW_SHOWN) == 0)
        return 0;
    return X11WindowOf(video.window);
}

// The screen a box belongs on: the game window's, else the first.
bool BoxScreen(ScreenArea* out) {
    int display = video.window != nullptr ? SDL_GetWindowDisplayIndex(video.window) : 0;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        return false;
    *out = ScreenArea{bounds.x, bounds.y, bounds.w, bounds.h};
    return true;
}

void KeyEvent(const SDL_KeyboardEvent& key) {
    int code = VirtualKeyFromScancode(key.keysym.scancode);
    if (code == 0)
        return;
    bool down = key.state == SDL_PRESSED;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    // M mutes here, at once; the game is still handed the key as it always was.
    if (code == 'M' && down && !key.repeat && (key.keysym.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) == 0)
        ToggleMute();
    UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // As Windows packs it: repeat count 1, the scancode, Alt, and whether the key was down before.
    LPARAM lParam = 1 | (static_cast<LPARAM>(key.keysym.scancode & 0xFF) << 16);
    if (alt)
        lParam |= LPARAM{1} << 29;
    if (key.repeat || !down)
        lParam |= LPARAM{1} << 30;
    if (!down)
        lParam |= LPARAM{1} << 31;
    if (message == WM_SYSKEYDOWN && code == VK_F4)
        PostEndRequest(video.handle, message, static_cast<WPARAM>(code), lParam);
    else
        PostToQueue(video.handle, message, static_cast<WPARAM>(code), lParam);
}

// A click, in the 640 x 480 picture's own pixels; outside the picture nothing.
void MouseButton(const SDL_MouseButtonEvent& button) {
    if (video.window == nullptr || video.renderer == nullptr ||
        (button.button != SDL_BUTTON_LEFT && button.button != SDL_BUTTON_RIGHT) ||
        button.windowID != SDL_GetWindowID(video.window))
        return;
    int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
    SDL_GetWindowSize(video.window, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(video.renderer, &outputWidth, &outputHeight);
    if (windowWidth <= 0 || windowHeight <= 0)
        return;
    Placement place = FitFrame(kDrawingWidth, kDrawingHeight, outputWidth, outputHeight);
    if (place.width <= 0 || place.height <= 0)
        return;
    // Window points to output pixels (high-DPI screens have more of them), then into the picture.
    int64_t outX = static_cast<int64_t>(button.x) * outputWidth / windowWidth - place.x;
    int64_t outY = static_cast<int64_t>(button.y) * outputHeight / windowHeight - place.y;
    if (outX < 0 || outY < 0 || outX >= place.width || outY >= place.height)
        return;
    int x = static_cast<int>(outX * kDrawingWidth / place.width);
    int y = static_cast<int>(outY * kDrawingHeight / place.height);
    PostToQueue(video.handle, button.button == SDL_BUTTON_LEFT ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, 0,
                MAKELPARAM(x, y));
}

void PostPadKey(int button, bool repeat) {
    int code = VirtualKeyFromGamepadButton(button);
    if (code != 0)
        PostToQueue(video.handle, WM_KEYDOWN, static_cast<WPARAM>(code), repeat ? 1 | LPARAM{1} << 30 : 1);
}

void PadAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex))
        return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (Pad& pad : pads)
        if (pad.controller != nullptr && pad.id == id)
            return;  // already open
    for (Pad& pad : pads)
        if (pad.controller == nullptr) {
            pad.controller = SDL_GameControllerOpen(deviceIndex);
            pad.id = id;
            pad.heldButton = -1;
            return;
        }
}

void PadRemoved(SDL_JoystickID id) {
    for (Pad& pad : pads)
        if (pad.controller != nullptr && pad.id == id) {
            SDL_GameControllerClose(pad.controller);
            pad = Pad{};
        }
}

void PadButton(const SDL_ControllerButtonEvent& event) {
    for (Pad& pad : pads) {
        if (pad.controller == nullptr || pad.id != event.which)
            continue;
        if (event.state == SDL_PRESSED) {
            PostPadKey(event.button, false);
            if (GamepadButtonRepeats(event.button)) {
                pad.heldButton = event.button;
                pad.nextRepeat = SDL_GetTicks64() + kRepeatDelay;
            }
        } else if (pad.heldButton == event.button) {
            pad.heldButton = -1;
        }
    }
}

void RepeatHeldPads() {
    Uint64 now = SDL_GetTicks64();
    for (Pad& pad : pads)
        if (pad.controller != nullptr && pad.heldButton >= 0 && now >= pad.nextRepeat) {
            PostPadKey(pad.heldButton, true);
            pad.nextRepeat = now + kRepeatEvery;
        }
}

void WindowEvent(const SDL_WindowEvent& event) {
    if (video.window == nullptr || event.windowID != SDL_GetWindowID(video.window))
        return;
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            PostEndRequest(video.handle);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            video.systemFocusGoing = false;
            if (video.ownGainExpected) {
                video.ownGainExpected = false;  // brought by the game's own show, already told
                break;
            }
            video.focused = true;
            PostToQueue(video.handle, WM_SETFOCUS);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            PostToQueue(video.handle, WM_KILLFOCUS);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (video.windowed && !video.coveringScreen &&
                (SDL_GetWindowFlags(video.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0)
                SDL_GetWindowSize(video.window, &video.windowWidth, &video.windowHeight);
            Redraw();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
            Redraw();
            break;
        default:
            break;
    }
}

}  // namespace

void Pump() {
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    if (video.minimizePending && video.window != nullptr) {
        // Shown minimised and nothing followed at once: minimise for real.
        video.minimizePending = false;
        video.systemFocusGoing = true;
        SDL_MinimizeWindow(video.window);
    }
    if (video.hidePending && video.window != nullptr) {
        video.hidePending = false;
        video.systemFocusGoing = true;
        SDL_HideWindow(video.window);
    }
    if (TakeEndSignal())
        PostEndRequest(video.handle);
    if (video.ownGainExpected) {
        Uint64 now = SDL_GetTicks64();
        if (video.ownGainUntil == 0)
            video.ownGainUntil = now + kOwnGainWait;
        else if (now > video.ownGainUntil)
            video.ownGainExpected = false;  // the window manager gave the focus elsewhere
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                KeyEvent(event.key);
                break;
            case SDL_WINDOWEVENT:
                WindowEvent(event.window);
                break;
            case SDL_MOUSEBUTTONDOWN:
                MouseButton(event.button);
                break;
            case SDL_QUIT:
                // The session ending: close the window as its close box would.
                PostEndRequest(video.handle);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                PadAdded(event.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                PadRemoved(event.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                PadButton(event.cbutton);
                break;
            case SDL_RENDER_DEVICE_RESET:
                // The textures went with the device: a new one, filled whole at the next frame.
                if (video.frame != nullptr)
                    SDL_DestroyTexture(video.frame);
                video.frame = nullptr;
                if (video.status != nullptr)
                    SDL_DestroyTexture(video.status);
                video.status = nullptr;
                break;
            case SDL_RENDER_TARGETS_RESET:
                video.uploadedFrom = nullptr;
                break;
            case SDL_SYSWMEVENT:
                WindowGoneEvent(event.syswm.msg);
                break;
            case SDL_AUDIODEVICEADDED:
            case SDL_AUDIODEVICEREMOVED:
                AudioDeviceEvent(event.type == SDL_AUDIODEVICEADDED, event.adevice.iscapture != 0,
                                 event.adevice.which);
                break;
            default:
                break;
        }
    }
    RepeatHeldPads();
    if (video.window != nullptr && WindowGone() && !video.goneTold) {
        video.goneTold = true;
        PostEndRequest(video.handle);
    }
}

namespace {
void KeepWindowSize() {
    if (video.window != nullptr && video.windowWidth > 0 && video.windowHeight > 0)
        RememberWindowSize(SDL_GetWindowDisplayIndex(video.window), video.windowWidth, video.windowHeight);
}
}  // namespace

void ShutDownVideo() {
    KeepWindowSize();
    for (Pad& pad : pads)
        if (pad.controller != nullptr)
            SDL_GameControllerClose(pad.controller);
    for (Pad& pad : pads) pad = Pad{};
    if (WindowGone()) {
        // SDL would wait for ever to see a window unmapped that no longer
        // exists; the game is ending, and the process takes it all.
        video = Video{};
        return;
    }
    if (video.frame != nullptr)
        SDL_DestroyTexture(video.frame);
    if (video.renderer != nullptr)
        SDL_DestroyRenderer(video.renderer);
    if (video.window != nullptr)
        SDL_DestroyWindow(video.window);
    video = Video{};
}

}  // namespace platform::sdl

namespace platform::backend {

using namespace platform::sdl;

void PumpEvents() {
    Pump();
}
void Idle() {}

void WindowCreated(Window& window) {
    if (!EnsureVideo() || video.window != nullptr)
        return;  // one real window is all the game has
    SDL_Window* created =
        SDL_CreateWindow(window.caption.c_str(), window.x, window.y, kDrawingWidth, kDrawingHeight,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (created == nullptr) {
        std::fprintf(stderr, "Tumblewick: no window: %s\n", SDL_GetError());
        return;
    }
    SetIcon(created, window.smallIcon);
    SDL_SetWindowMinimumSize(created, kDrawingWidth / 4, kDrawingHeight / 4);
    video.renderer = SDL_CreateRenderer(created, -1, 0);
    if (video.renderer == nullptr)
        video.renderer = SDL_CreateRenderer(created, -1, SDL_RENDERER_SOFTWARE);
    video.window = created;
    video.handle = HandleOf(window);
    window.native = created;
    video.createdCaption = video.caption = window.caption;
    WatchWindow(created);
}

void WindowDestroyed(Window& window) {
    if (window.native == nullptr || window.native != video.window)
        return;
    window.native = nullptr;
    ShutDownVideo();
    video.tried = true;
    video.available = true;
}

void WindowShown(Window& window, int command) {
    auto* native = static_cast<SDL_Window*>(window.native);
    if (native == nullptr)
        return;
    video.minimizePending = false;
    video.hidePending = false;
    switch (command) {
        case SW_HIDE:
            // Hidden only if nothing shows it again before the next look at
            // the queue: the switch to a window hides and shows it at once,
            // and a window taken off the screen meanwhile loses whatever the
            // user pressed on it then (Alt+F4 goes to nobody).
            video.hidePending = true;
            video.focused = false;
            break;
        case SW_SHOWMINIMIZED:
            // Minimised only if nothing shows it again before the next look at the queue:
            // the switch to a window minimises and restores at once, and a restore racing
            // a minimise could leave the window down in the task bar.
            SDL_ShowWindow(native);
            video.minimizePending = true;
            video.focused = false;
            break;
        default:
            SDL_ShowWindow(native);
            if (SDL_GetWindowFlags(native) & SDL_WINDOW_MINIMIZED)
                SDL_RestoreWindow(native);
            SDL_RaiseWindow(native);
            if (!video.focused) {
                video.focused = true;
                if (video.systemFocusGoing || (SDL_GetWindowFlags(native) & SDL_WINDOW_INPUT_FOCUS) == 0) {
                    video.ownGainExpected = true;
                    video.ownGainUntil = 0;
                }
                SendToWindow(HandleOf(window), WM_SETFOCUS);
            }
            break;
    }
}

void WindowRetitled(Window& window) {
    if (window.native == nullptr)
        return;
    SDL_SetWindowTitle(static_cast<SDL_Window*>(window.native), window.caption.c_str());
    if (window.native == video.window) {
        video.caption = window.caption;
        Show();  // the status beside the picture says the same
    }
}

void WindowUpdated(Window&) {
    Redraw();
}

void CursorShown(BOOL, int displayCount) {
    SDL_ShowCursor(displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

void ShowBox(const std::string& caption, const std::string& text) {
    // Always on standard error too: with no screen SDL's box fails without a word.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (EndSignalled() || !EnsureVideo())
        return;  // the game is on its way out: nobody is there to read it
    ScreenArea screen;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool onX = driver != nullptr && SDL_strcmp(driver, "x11") == 0;
    if (!onX || !BoxScreen(&screen) || !ShowOwnBox(caption, text, screen, ShownWindowId()))
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), video.window);
}

void ShowTrace(const std::string& report, const std::string&) {
    ShowBox("DXTrace", report);
}

void Pause(DWORD milliseconds) {
    if (PauseHook hook = CurrentPauseHook())
        hook(milliseconds);
    else
        SDL_Delay(milliseconds);
}
uint64_t Milliseconds() {
    return SDL_GetTicks64();
}

bool DisplayAvailable() {
    return EnsureVideo() && video.window != nullptr;
}
// A hidden window and a renderer for it, as the game's own would be made:
// an X server of 8-bit colour has a screen, and no way to draw on it.
bool DisplayReachable() {
    if (!EnsureVideo())
        return false;
    if (video.window != nullptr)
        return video.renderer != nullptr;
    SDL_Window* probe = SDL_CreateWindow("Tumblewick", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (probe == nullptr)
        return false;
    SDL_Renderer* renderer = SDL_CreateRenderer(probe, -1, 0);
    if (renderer == nullptr)
        renderer = SDL_CreateRenderer(probe, -1, SDL_RENDERER_SOFTWARE);
    bool drawable = renderer != nullptr;
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(probe);
    return drawable;
}
// SDL finds no way to draw on some screens (an 8-bit X display has none):
// there the game has no display mode, and says so at set-up instead of
// running behind a black window.
bool Refuses(SetupStep step, int) {
    return step == SetupStep::CheckDisplayMode && video.renderer == nullptr;
}
PixelSink& Pixels() {
    // Frames replayed to catch up compose nothing; pictures are still made whole.
    struct CatchingUp final : PixelSink {
        void Make(PixelBuffer& b, int w, int h) override { ComposedPixels().Make(b, w, h); }
        std::shared_ptr<const PixelBuffer> Picture(int id, PictureUse use, uint32_t key) override {
            return ComposedPixels().Picture(id, use, key);
        }
        void Copy(const PixelBuffer&, const RECT&, PixelBuffer&, LONG, LONG) override {}
        void Blend(const PixelBuffer&, const RECT&, PixelBuffer&, LONG, LONG) override {}
        void Fill(PixelBuffer&, const RECT&, uint32_t) override {}
    };
    static CatchingUp catchingUp;
    if (FastForward())
        return catchingUp;
    return ComposedPixels();
}

void DisplayModeSet(HWND window, bool windowed) {
    Window* record = FindWindowRecord(window);
    if (record == nullptr || record->native == nullptr)
        return;
    auto* native = static_cast<SDL_Window*>(record->native);
    if (!windowed)
        KeepWindowSize();
    if (video.windowed != windowed)
        RememberDisplay(windowed);
    video.windowed = windowed;
    if (video.coveringScreen && windowed) {
        video.coveringScreen = false;
        SDL_SetWindowPosition(native, record->x, record->y);
    }
    if (!windowed && !WindowManagerCanGoFullScreen(native)) {
        // Nobody would answer the full-screen request: cover the screen ourselves.
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(native), &bounds) == 0) {
            video.coveringScreen = true;
            SDL_SetWindowPosition(native, bounds.x, bounds.y);
            SDL_SetWindowSize(native, bounds.w, bounds.h);
        }
    } else {
        // Full screen is the desktop, borderless, scaled: never a mode change.
        SDL_SetWindowFullscreen(native, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    if (windowed) {
        int display = SDL_GetWindowDisplayIndex(native);
        int width = kDrawingWidth, height = kDrawingHeight;
        WindowSizeFor(display < 0 ? 0 : display, &width, &height);
        int oldWidth = 0, oldHeight = 0;
        SDL_GetWindowSize(native, &oldWidth, &oldHeight);
        if (oldWidth != width || oldHeight != height) {
            SDL_SetWindowSize(native, width, height);
            if (width != kDrawingWidth || height != kDrawingHeight)
                SDL_SetWindowPosition(native, SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display),
                                      SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display));
        }
        video.windowWidth = width;
        video.windowHeight = height;
    }
    // A screen saver may come over a window, not over the game in full screen.
    if (windowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void PresentFrame(HWND, const uint32_t* pixels, int width, int height, const Region& changed) {
    if (FastForward()) {
        video.uploadedFrom = nullptr;  // what changed meanwhile is not kept
        return;
    }
    Upload(pixels, width, height, changed);
}

}  // namespace platform::backend
