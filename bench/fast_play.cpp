// Preloaded into the real game (or the floor program) to play a whole game
// in a fraction of its time, for the memory measurement: the pause between
// frames returns at once, and at each frame's pause one key is put in SDL's
// event queue as if typed: four different picks, then Space for ever (roll,
// go, roll ...). After FAST_PLAY_FRAMES frames (default 30000) it asks the
// program to quit. Frames are counted by their 75 ms pause, not by presents:
// the game presents nothing when its picture has not changed. With FAST_PLAY_SEED the calendar time reads as
// that number, so the dice follow a known game (see game_length.cpp).
// Nothing else of the program changes.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>
#include <initializer_list>

namespace {

constexpr SDL_Scancode kKeys[] = {SDL_SCANCODE_SPACE, SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE,
                                  SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE, SDL_SCANCODE_RIGHT,
                                  SDL_SCANCODE_SPACE};
constexpr int kSelectionKeys = sizeof kKeys / sizeof kKeys[0];
constexpr Uint32 kFramePauseMs = 75;  // the game's pause between frames

long frames = 0;

long FrameLimit() {
    const char* text = std::getenv("FAST_PLAY_FRAMES");
    long limit = text != nullptr ? std::atol(text) : 0;
    return limit > 0 ? limit : 30000;
}

void Type(SDL_Scancode code) {
    for (Uint32 type : {static_cast<Uint32>(SDL_KEYDOWN), static_cast<Uint32>(SDL_KEYUP)}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = code;
        event.key.keysym.sym = SDL_GetKeyFromScancode(code);
        SDL_PushEvent(&event);
    }
}

}  // namespace

extern "C" {

time_t time(time_t* out) {
    using Time = time_t (*)(time_t*);
    static Time real = reinterpret_cast<Time>(dlsym(RTLD_NEXT, "time"));
    const char* seed = std::getenv("FAST_PLAY_SEED");
    time_t now = seed != nullptr ? static_cast<time_t>(std::atoll(seed)) : real(nullptr);
    if (out != nullptr)
        *out = now;
    return now;
}

void SDL_Delay(Uint32 milliseconds) {
    static long limit = FrameLimit();
    if (milliseconds != kFramePauseMs)
        return;  // a cue's wait, not a frame
    ++frames;
    if (frames == limit) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    } else if (frames < limit) {
        // A few frames first, for the window to come up and take the keys.
        long key = frames - 10;
        if (key >= 0)
            Type(key < kSelectionKeys ? kKeys[key] : SDL_SCANCODE_SPACE);
    }
}
}  // extern "C"
