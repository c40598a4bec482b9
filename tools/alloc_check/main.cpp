// tumblewick-alloc-check [--games N] [--seed S] [--max-frames F]
// Plays whole games with the bot and counts every heap allocation made after
// start-up: the program's operator new is replaced here, and SDL keeps its
// own count where it is linked. Walks, landings, duels and the help pages
// must all happen; a display switch is the one thing left out, since it
// builds the display objects again.
#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tools/common/options.h"
#include "tools/harness/script.h"
#include "tools/harness/sim_game.h"

// SDL's count of its own allocations; weak, so that a build whose platform
// does not link SDL still runs (and reports that it could not count there).
extern "C" int SDL_GetNumAllocations(void) __attribute__((weak));

namespace {

long long newCalls = 0;
bool counting = false;
long long countedNews = 0;
int sdlAtStart = 0;
long long framesCounted = 0;
int stacksToShow = 0;  // --where N: the call stacks of the first N counted allocations

void Counted() {
    ++countedNews;
    if (stacksToShow > 0) {
        --stacksToShow;
        void* frames[24];
        int n = backtrace(frames, 24);
        const char line[] = "allocation after start-up:\n";
        if (write(2, line, sizeof line - 1) < 0)
            return;
        backtrace_symbols_fd(frames, n, 2);  // writes without allocating
    }
}

void* Allocate(std::size_t size) {
    ++newCalls;
    if (counting)
        Counted();
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    ++newCalls;
    if (counting)
        Counted();
    std::size_t a = static_cast<std::size_t>(align);
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (!p)
        throw std::bad_alloc();
    return p;
}

int SdlCount() {
    return SDL_GetNumAllocations ? SDL_GetNumAllocations() : 0;
}

// Counting starts with the first frame: start-up is over by then.
void OnFrame(void*) {
    if (!counting) {
        counting = true;
        sdlAtStart = SdlCount();
        return;
    }
    ++framesCounted;
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

int main(int argc, char** argv) {
    long long games = 2, maxFrames = 40000;
    uint64_t seed = 5;
    cli::Options cli("tumblewick-alloc-check", "",
                     "Counts every allocation after start-up while the bot plays whole games.");
    cli.Number("games", "N", 1, 1ll << 40, &games, "games to play (default 2)")
        .Number("seed", "S", 0, 1ll << 40, &seed, "the first game's seed (default 5)")
        .Number("max-frames", "F", 1, 1ll << 40, &maxFrames, "frames a game may last (default 40000)")
        .Number("where", "N", 0, 1000000, &stacksToShow, "print the call stacks of the first N")
        .Epilogue("Exit status: 0 when nothing was allocated, 1 when something was, 2 for a bad argument.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 0, 0); status >= 0)
        return status;

    if (stacksToShow > 0) {
        void* warm[4];
        backtrace(warm, 4);  // its first call loads the unwinder, which allocates
    }
    harness::SimGame game;
    harness::SimStats stats;
    long long totalNews = 0, totalSdl = 0;
    for (long long g = 0; g < games; ++g) {
        harness::SimOptions o;
        o.seed = static_cast<uint32_t>(seed + static_cast<uint64_t>(g));
        o.botSeed = seed * 7919 + static_cast<uint64_t>(g);
        o.style.players = 4;
        o.style.tabPerMille = 0;    // a mode switch is left out
        o.style.focusPerMille = 0;  // a regained focus is a mode switch too
        o.style.helpPerMille = 6;
        o.maxFrames = maxFrames;
        o.record = false;
        o.composition = true;
        o.frameObserver = &OnFrame;
        counting = false;
        countedNews = 0;
        harness::SimOutcome out = game.Play(o, &stats);
        counting = false;
        int sdl = SdlCount() - sdlAtStart;
        std::printf("game %lld: %lld frames after start-up, %lld operator new, %d SDL allocations%s\n", g + 1,
                    out.frames - 1, countedNews, sdl, out.broken ? " (invariant broken)" : "");
        if (out.broken) {
            std::fprintf(stderr, "invariant broken: %s\n", out.violation.c_str());
            return 1;
        }
        totalNews += countedNews;
        totalSdl += sdl;
    }
    std::printf("%lld frames: %lld moves, %lld duels, %lld help visits, %lld items used\n", framesCounted,
                stats.moves, stats.duels, stats.helpOpened, stats.itemsUsed);
    if (!SDL_GetNumAllocations)
        std::printf("SDL is not linked: its allocations were not counted\n");
    if (stats.moves == 0 || stats.duels == 0 || stats.helpOpened == 0) {
        std::fprintf(stderr, "the games did not walk, land, duel and open the help: nothing was proved\n");
        return 1;
    }
    if (totalNews != 0 || totalSdl != 0) {
        std::fprintf(stderr, "play allocated: %lld operator new, %lld SDL allocations\n", totalNews,
                     totalSdl);
        return 1;
    }
    std::printf("no allocation after start-up\n");
    return 0;
}
