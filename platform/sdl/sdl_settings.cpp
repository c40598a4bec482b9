// The settings file as the real game uses it: loudness at the mixer, the
// M key, the window's size and whether the game opens in one.
#include <SDL.h>

#include "platform/sdl/sdl_backend.h"
#include "platform/settings.h"

namespace platform::sdl {

void StartSettings() {
    UseSettingsFile(SettingsPath());
    ApplySoundSettings();
}

void ApplySoundSettings() {
    const Settings& s = CurrentSettings();
    SetLoudness(s.mute ? 0 : s.volume);
}

void ToggleMute() {
    Settings s = CurrentSettings();
    s.mute = !s.mute;
    ChangeSettings(s);
    ApplySoundSettings();
}

namespace {
constexpr int kFrameWidth = 640, kFrameHeight = 480;
// Room left for the window manager's frame around the drawing area.
constexpr int kFrameAllowanceX = 16, kFrameAllowanceY = 64;
}  // namespace

void AutoWindowSize(int display, int* width, int* height) {
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0)
        scale = SDL_min((usable.w - kFrameAllowanceX) / kFrameWidth,
                        (usable.h - kFrameAllowanceY) / kFrameHeight);
    if (scale < 1)
        scale = 1;
    *width = kFrameWidth * scale;
    *height = kFrameHeight * scale;
}

void WindowSizeFor(int display, int* width, int* height) {
    const Settings& s = CurrentSettings();
    if (s.windowWidth > 0 && s.windowHeight > 0) {
        *width = s.windowWidth;
        *height = s.windowHeight;
        return;
    }
    AutoWindowSize(display, width, height);
}

void RememberDisplay(bool windowed) {
    Settings s = CurrentSettings();
    s.display = windowed ? DisplayStart::Window : DisplayStart::FullScreen;
    ChangeSettings(s);
}

void RememberWindowSize(int display, int width, int height) {
    int autoWidth = 0, autoHeight = 0;
    AutoWindowSize(display, &autoWidth, &autoHeight);
    Settings s = CurrentSettings();
    // The size the game would choose itself stays "auto", so a bigger screen later gets its bigger window.
    bool chosen = width != autoWidth || height != autoHeight;
    s.windowWidth = chosen ? width : 0;
    s.windowHeight = chosen ? height : 0;
    ChangeSettings(s);
}

}  // namespace platform::sdl
