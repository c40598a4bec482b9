// What the SDL backend's files share.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace platform::sdl {
// False on a bare X server, where only moving the window over the screen makes it full.
bool WindowManagerCanGoFullScreen(SDL_Window* window);
// The X window under an SDL window, 0 for none or another system.
unsigned long X11WindowOf(SDL_Window* window);
// Lines of text in the display's own font, wrapped to `width`: white ink on
// clear pixels (0xAARRGGBB). False where the display has no font for it.
struct TextPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
bool DrawTextLines(SDL_Window* window, const std::string& text, int width, TextPicture* out);
// Keeps an eye on the game's X window: destroyed by another program, it is
// gone, and calls on it that fail are passed over. The event says so too.
void WatchWindow(SDL_Window* window);
bool WindowGoneEvent(const SDL_SysWMmsg* message);
bool WindowGone();
// Moves SDL's events into the message queue and keeps the picture up.
void Pump();
// Before anything else: SIGTERM and SIGINT end the game, at once during
// start-up, through a close once the frame loop looks at the queue.
void CatchEndSignals();
// Called at each look at the queue, which marks the frame loop as running:
// true once for a signal that asks for the end.
bool TakeEndSignal();
// Whether SIGTERM or SIGINT came: a box then closes at once.
bool EndSignalled();
// After the frame loop: what the game still does on its way out gets a
// longer grace than the loop had.
void FrameLoopEnded();
// Ends sound and video before SDL goes.
void ShutDownAudio();
void ShutDownVideo();
// The mixer's loudness in percent (0: silent), applied to whatever plays.
void SetLoudness(int percent);
int Loudness();
// From the settings: the volume, or 0 when muted; M flips mute.
void ApplySoundSettings();
void ToggleMute();
// Reads the settings file (the real game only) and applies what is the backend's.
void StartSettings();
// The window's drawing area: as remembered, else the largest whole multiple
// of 640 x 480 that fits the display.
void WindowSizeFor(int display, int* width, int* height);
// Kept in the settings when the player leaves or ends a window.
void RememberWindowSize(int display, int width, int height);
void RememberDisplay(bool windowed);
// Audio devices coming and going.
void AudioDeviceEvent(bool added, bool capture, unsigned which);
// The open device (0 for none), and whether a sound plays on it.
unsigned AudioDevice();
bool AudioPlaying(bool* looping);
// Sound servers, ALSA and display libraries have their say on standard error
// when they find nothing; a game without sound or screen just says so once.
struct QuietErrors {
    QuietErrors() {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (saved >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
    }
    ~QuietErrors() {
        if (saved < 0)
            return;
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
    int saved;
};

}  // namespace platform::sdl
