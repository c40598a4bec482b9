#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/program.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/win32.h"
#include "platform/window_system.h"

namespace {
int RunGame() {
    char commandLine[] = "";
    int status = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
    platform::sdl::FrameLoopEnded();
    return status;
}
}  // namespace

int main(int argc, char** argv) {
    // Normal priority throughout, so whatever the user sets in the environment wins.
    SDL_SetHint(SDL_HINT_APP_NAME, "Tumblewick");
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", "Tumblewick");  // X11's WM_CLASS, matching the class name
    setenv("SDL_VIDEO_X11_WMCLASS", "Tumblewick", 0);
    platform::sdl::CatchEndSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours end start-up too, where SDL's only note the signal
    // The close box is a message to the window, never a quit of SDL's own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Measured fastest at presenting our frame (bench/present_bench.cpp); SDL
    // falls back to its usual choice where it cannot be had.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetMainReady();
    SDL_Init(SDL_INIT_EVENTS);
    platform::sdl::StartSettings();

    // A program may read its command line and wrap the game (network play).
    platform::ProgramHook hook = platform::CurrentProgramHook();
    int result = hook != nullptr ? hook(argc, argv, &RunGame) : RunGame();

    if (size_t dropped = platform::DroppedMessages(); dropped != 0)
        std::fprintf(stderr,
                     "Tumblewick: %zu keys came faster than the game could take them and were dropped\n",
                     dropped);
    platform::sdl::ShutDownAudio();
    platform::sdl::ShutDownVideo();
    if (!platform::sdl::WindowGone())
        SDL_Quit();  // which would wait on a window destroyed under us
    return result;
}
