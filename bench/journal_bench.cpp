// The journal's cost: whole games played headless (composition on, the
// renderer and compositor as in the real game) with the journal and without,
// interleaved in one run; the journal's bytes a minute of play; the cost of
// its end-of-turn sync; and the time a resume takes to play a whole game back.
//   bench_journal [--games N] [--rounds R] [--folder DIR]
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "journal/game_journal.h"
#include "journal/journal.h"
#include "tools/harness/replay.h"
#include "tools/harness/sim_game.h"

namespace {

using Clock = std::chrono::steady_clock;

harness::Script PlayedGame(uint32_t seed) {
    harness::SimGame game;
    harness::SimStats stats;
    harness::SimOptions o;
    o.seed = seed;
    o.botSeed = seed * 3 + 1;
    o.style.players = 4;
    o.style.focusPerMille = 0;
    o.style.tabPerMille = 0;
    game.Play(o, &stats);
    harness::Script parsed, script;
    std::string error;
    harness::ParseScript(game.Script(""), &parsed, &error);
    for (const harness::Command& c : parsed.commands)
        if (c.kind != harness::Command::Rolls)
            script.commands.push_back(c);
    return script;
}

// The game thread's own time: the journal's sync runs on a thread of its
// own, and on a loaded machine the wall clock mostly measures the others.
double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Run {
    double seconds = 0, wall = 0;
    long long frames = 0;
    std::string path;
};

Run Play(const harness::Script& script, uint32_t seed, const std::string* folder) {
    journal::GameJournal game;
    if (folder != nullptr)
        game.Begin(*folder, seed, 0);
    harness::SessionOptions options;
    options.seeded = true;
    options.seed = seed;
    Run r;
    const auto start = Clock::now();
    const double cpu = ThreadSeconds();
    harness::RunReplay(script, options, [&](const std::string&) { ++r.frames; });
    r.seconds = ThreadSeconds() - cpu;
    r.wall = std::chrono::duration<double>(Clock::now() - start).count();
    r.path = game.File().Path();
    game.End();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int games = 4, rounds = 5;
    std::string folder = "/tmp/tumblewick-bench-journal";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--games")
            games = std::atoi(argv[i + 1]);
        else if (a == "--rounds")
            rounds = std::atoi(argv[i + 1]);
        else if (a == "--folder")
            folder = argv[i + 1];
    }
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    std::vector<harness::Script> scripts;
    for (int g = 0; g < games; ++g) scripts.push_back(PlayedGame(100 + g));

    // Best of the rounds for each game, the two ways interleaved.
    double with = 0, without = 0, wallWith = 0, wallWithout = 0, bytes = 0, frames = 0;
    std::vector<std::string> kept;
    for (int g = 0; g < games; ++g) {
        double bestWith = 1e9, bestWithout = 1e9, bestWallWith = 1e9, bestWallWithout = 1e9;
        for (int r = 0; r < rounds; ++r) {
            Run a = Play(scripts[g], 100 + g, nullptr);
            Run b = Play(scripts[g], 100 + g, &folder);
            bestWithout = std::min(bestWithout, a.seconds / a.frames);
            bestWith = std::min(bestWith, b.seconds / b.frames);
            bestWallWithout = std::min(bestWallWithout, a.wall / a.frames);
            bestWallWith = std::min(bestWallWith, b.wall / b.frames);
            struct stat st;
            if (r == 0 && stat(b.path.c_str(), &st) == 0) {
                bytes += static_cast<double>(st.st_size);
                frames += static_cast<double>(b.frames);
                kept.push_back(b.path);
            }
        }
        with += bestWith;
        without += bestWithout;
        wallWith += bestWallWith;
        wallWithout += bestWallWithout;
    }
    with /= games;
    without /= games;
    const double minutes = frames * 0.075 / 60;
    std::printf(
        "frame (game thread's CPU), journal on:  %.3f us (best of %d, mean of %d four-player games, %.0f "
        "frames each)\n",
        with * 1e6, rounds, games, frames / games);
    std::printf("frame (game thread's CPU), journal off: %.3f us\n", without * 1e6);
    std::printf("ratio: %.3f x\n", with / without);
    std::printf(
        "wall clock, frames back to back (a turn's sync far more often than in play): %.3f us on, "
        "%.3f us off, %.3f x\n",
        wallWith / games * 1e6, wallWithout / games * 1e6, wallWith / wallWithout);
    std::printf("journal: %.0f bytes for %.1f minutes of play: %.0f bytes a minute\n", bytes, minutes,
                bytes / minutes);

    // The sync at each turn's end: what the helper thread waits for, and
    // what the frame itself pays to ask for it.
    {
        journal::Writer w;
        journal::Header h;
        h.build = journal::ThisBuild();
        std::string error;
        w.Create(folder, h, &error);
        journal::TurnSummary t;
        t.players = 4;
        const int n = 200;
        auto start = Clock::now();
        for (int i = 0; i < n; ++i) {
            t.frame = static_cast<uint32_t>(i);
            w.Turn(t);
        }
        const double ask = std::chrono::duration<double>(Clock::now() - start).count() / n;
        const int fd = open(w.Path().c_str(), O_WRONLY | O_APPEND);
        double synced = 0;
        for (int i = 0; i < n; ++i) {
            (void)!write(fd, "turn record 22 bytes..", 22);
            start = Clock::now();
            fdatasync(fd);
            synced += std::chrono::duration<double>(Clock::now() - start).count();
        }
        close(fd);
        std::printf(
            "turn record, the frame's part: %.4f ms; fdatasync of 22 more bytes, the helper's: %.3f ms "
            "(%s)\n",
            ask * 1e3, synced / n * 1e3, folder.c_str());
        w.Close();
    }

    // A resume of each whole game: read, then played back to its last frame.
    double worst = 0, total = 0;
    for (const std::string& path : kept) {
        const auto start = Clock::now();
        journal::Contents c;
        std::string error;
        journal::ReadFile(path, &c, &error);
        journal::GameJournal game;
        game.BeginResume(path, c);
        harness::Script wait;
        harness::Command frames;
        frames.input = harness::Input::Wait(c.frames);
        wait.commands.push_back(frames);
        harness::SessionOptions options;
        options.seeded = true;
        options.seed = c.header.seed;
        harness::RunReplay(wait, options, [](const std::string&) {});
        game.End();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        worst = std::max(worst, s);
        total += s;
    }
    std::printf(
        "resume of a whole game (read and played back): %.3f s on average, %.3f s at most, %zu games\n",
        total / static_cast<double>(kept.size()), worst, kept.size());
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
