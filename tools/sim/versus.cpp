/*
 * Plays headless games with computer players, either one against a plain player that just presses
 * Space or four together, and prints how often each wins. Main forks jobs that each play a share
 * of the games through Play and send their counts back through a pipe. Play runs the real WinMain
 * under two hooks: OnIdle posts the keys, OnSleep counts frames, checks the invariants and decides
 * when to stop. The hooks share their state through one global pointer, so a process can play only
 * one game at a time.
 */
#include "tools/sim/versus.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "control/frame_keys.h"
#include "control/game_state.h"
#include "platform/window_system.h"
#include "players/computer_player.h"
#include "tools/common/options.h"
#include "tools/harness/input.h"
#include "tools/harness/invariants.h"
#include "tools/harness/script.h"
#include "tools/harness/session.h"

namespace versus {
namespace {

// The game runs on this long after a win is seen, so the invariants are checked on those frames
// too.
constexpr int kFramesAfterWin = 12;

// The state of one game. It lives on Play's stack and holds pointers to Play's options and
// outcome, so it is good only during that call.
struct Run {
    const Options* options = nullptr;
    Outcome* outcome = nullptr;
    bool keepKeys = false;
    harness::InvariantChecker checker;
    int selectionStep = 0;
    bool started = false, keyThisFrame = false, escapePosted = false, stopping = false;
    long long winFrame = -1;
    // The longest selection is that of three seats: three picks, two moves right, two moves left
    // and the closing Space, eight keys in all.
    int selection[16];
    int selectionLength = 0;
};
Run* run = nullptr;

// Stands in front of the game's window procedure to note each key message with its source, the
// player whose turn it is, or -1 before there are players, and the frame. Every message then goes
// on unchanged.
LRESULT Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && run->keepKeys)
        run->outcome->keys.push_back({static_cast<int>(wParam), DispatchingFrom() == KeyFrom::Seat,
                                      playerCount > 0 ? currentPlayer : -1, run->outcome->frames});
    return WindowProc(window, message, wParam, lParam);
}

// Marks the frame as used: OnIdle may be called more than once in a frame, and posts no second
// selection or play key until OnSleep clears the mark.
void Post(int key) {
    harness::Post(harness::Input::KeyDown(key));
    run->keyThisFrame = true;
}

// Decides the next key by the first case that applies: ending the run, waiting for the next frame,
// finishing the player selection, and last playing for the plain seat.
void OnIdle(void*) {
    Run& r = *run;
    if (!r.started) {
        // Done once, at the first idle call, when WinMain is already running and the main window
        // can be looked up.
        r.started = true;
        computer::SeedComputerPlayers(r.options->computerSeed);
        if (platform::Window* w = platform::FindWindowRecord(mainWindow))
            w->procedure = &Watch;
    }
    if (r.stopping) {
        // Escape goes out once, however many idle calls follow before the run ends.
        if (!r.escapePosted) {
            r.escapePosted = true;
            Post(VK_ESCAPE);
        }
        return;
    }
    if (r.keyThisFrame)
        return;
    if (r.selectionStep < r.selectionLength) {
        Post(r.selection[r.selectionStep++]);
        return;
    }
    // No key is due before the players exist, during a computer's turn or while help is open.
    if (playerCount == 0 || ComputerTurn() || helpOpen)
        return;
    const Player& p = players[currentPlayer];
    // A piece stands still when it is on its target square and its walk frame is 0; Space is held
    // back until both are true.
    const bool moving = p.targetSquare != p.square || p.walkFrame != 0;
    if (!p.hasWon && !moving)
        Post(VK_SPACE);  // roll, or confirm the first destination
}

// Each sleep of the game counts as one frame. Once the run is stopping, frames are still counted
// but the invariants are no longer checked.
void OnSleep(DWORD, void*) {
    Run& r = *run;
    r.keyThisFrame = false;
    ++r.outcome->frames;
    harness::Violation v;
    if (!r.stopping && !r.checker.Check(&v)) {
        r.outcome->broken = true;
        r.outcome->violation = v.text;
        r.stopping = true;
        return;
    }
    // Stops at the first winner found and never looks again, so winner and winFrame keep their
    // first values.
    for (int i = 0; i < playerCount && r.winFrame < 0; ++i) {
        if (players[i].hasWon) {
            r.winFrame = r.outcome->frames;
            r.outcome->winner = i;
        }
    }
    // A win seen at frame 500 makes the game finished at frame 512, if the checks hold until then.
    if (r.winFrame >= 0 && r.outcome->frames - r.winFrame >= kFramesAfterWin) {
        r.outcome->finished = true;
        r.stopping = true;
    }
    if (r.outcome->frames >= r.options->maxFrames)
        r.stopping = true;
}

}  // namespace

// Plays one game from start to end and returns what happened. Run must be set before the session
// begins, as the hooks read it without a null check, and is cleared only after the session has
// ended.
Outcome Play(const Options& o, bool keepKeys) {
    Outcome out;
    Run r;
    r.options = &o;
    r.outcome = &out;
    r.keepKeys = keepKeys;
    r.checker.Reset();
    // Seat i picks figure i, C for a computer, Space for a person; a repeat
    // of the first figure ends a selection of fewer than four.
    for (int i = 0; i < o.seats; ++i) {
        // Two seats with the computer in the first give C, Right, Space, then Left to go back to
        // the first figure and Space to close the selection.
        if (i > 0)
            r.selection[r.selectionLength++] = VK_RIGHT;
        r.selection[r.selectionLength++] = o.computer[i] ? kComputerPickKey : VK_SPACE;
    }
    if (o.seats < 4) {
        for (int i = 1; i < o.seats; ++i) r.selection[r.selectionLength++] = VK_LEFT;
        r.selection[r.selectionLength++] = VK_SPACE;
    }
    run = &r;
    harness::SessionOptions session;
    session.seeded = true;
    session.seed = o.seed;
    session.composition = false;
    harness::BeginSession(session);
    headless::SetIdleHook(&OnIdle, nullptr);
    headless::SetSleepHook(&OnSleep, nullptr);
    harness::RunWinMain();
    harness::EndSession();
    run = nullptr;
    return out;
}

namespace {

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Crosses a pipe as raw bytes, so it must hold plain numbers only. The computerSeat arrays are
// indexed by the computer's seat, and their games are finished ones, not all that were played.
struct Tally {
    long long games = 0, finished = 0, broken = 0, frames = 0;
    long long winsBySeat[4] = {};
    long long computerWins = 0;  // in the games against the plain player
    long long computerSeatGames[2] = {}, computerSeatWins[2] = {};
};

// Versus: the computer in seat 1 in even games, seat 2 in odd ones, against
// a plain player. All: four computer players.
Tally Job(int job, int jobs, long long games, uint64_t seed, bool all, long long maxFrames) {
    Tally t;
    // Unlike RunJob in tools/sim/main.cpp, a broken game is counted and the job plays on.
    for (long long g = job; g < games; g += jobs) {
        Options o;
        // The same mixing as in tools/sim/main.cpp, so a seed and game number lead to the same
        // game seed in both modes.
        const uint64_t mixed = Mix(seed * 1000003ull + static_cast<uint64_t>(g));
        o.seed = static_cast<uint32_t>(mixed);
        o.computerSeed = Mix(mixed);
        o.maxFrames = maxFrames;
        int computerSeat = 0;
        if (all) {
            o.seats = 4;
            for (bool& c : o.computer) c = true;
        } else {
            o.seats = 2;
            // Swapping seats evens out any gain from going first. With two jobs each one sees a
            // single seating, so only the sum of the tallies is balanced.
            computerSeat = static_cast<int>(g % 2);
            o.computer[0] = computerSeat == 0;
            o.computer[1] = computerSeat == 1;
        }
        const Outcome out = Play(o, false);
        ++t.games;
        t.frames += out.frames;
        if (out.broken) {
            ++t.broken;
            std::fprintf(stderr, "tumblewick-sim: game %lld broke an invariant: %s\n", g,
                         out.violation.c_str());
        }
        if (out.finished) {
            ++t.finished;
            ++t.winsBySeat[out.winner];
            if (!all) {
                ++t.computerSeatGames[computerSeat];
                if (out.winner == computerSeat) {
                    ++t.computerWins;
                    ++t.computerSeatWins[computerSeat];
                }
            }
        }
    }
    return t;
}

// Prints a share with its normal-approximation interval: 55 wins of 100 give 55.0%, from 45.2% to
// 64.8%. With no games the divisor becomes 1, and the line reads 0.0% instead of dividing by zero.
void Share(const char* what, long long wins, long long games) {
    const double n = games > 0 ? static_cast<double>(games) : 1.0;
    const double p = static_cast<double>(wins) / n;
    const double half = 1.96 * std::sqrt(p * (1 - p) / n);
    std::printf("%s: %lld of %lld, %.1f%% (95%% interval %.1f%% to %.1f%%)\n", what, wins, games, 100 * p,
                100 * (p - half), 100 * (p + half));
}

}  // namespace

int Main(int argc, char** argv) {
    long long games = 1000, maxFrames = 400000;
    uint64_t seed = 1, jobs = 1;
    bool all = false;
    bool versus = false;
    cli::Options cli(
        "tumblewick-sim --versus", "",
        "Plays a computer player against a plain one, or four computer players, every frame checked.");
    // The flag is declared so that the parser accepts it; its value is not used, as the mode is
    // already chosen.
    cli.Flag("versus", &versus, "computer players (this mode)")
        .Flag("all-computers", &all, "four computer players; wins by seat")
        .Number("games", "N", 1, 1ll << 40, &games, "games to play (default 1000)")
        .Number("seed", "S", 0, 1ll << 40, &seed, "the first game's seed (default 1)")
        .Number("jobs", "J", 1, 256, &jobs, "processes to play the games in (default 1)")
        .Number("max-frames", "F", 1, 1ll << 40, &maxFrames, "frames a game may last (default 400000)")
        .Epilogue(
            "Exit status: 0 when every game kept every invariant, 1 when one broke, 2 for a bad argument.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 0, 0); status >= 0)
        return status;
    // A job beyond the number of games would have nothing to play.
    if (static_cast<long long>(jobs) > games)
        jobs = games > 0 ? static_cast<uint64_t>(games) : 1;
    Tally total;
    std::vector<int> pipes;
    std::vector<pid_t> children;
    // Keeps text buffered so far from being copied into the children.
    std::fflush(stdout);
    // Even a single job runs in a child here, so there is one path for collecting results.
    for (int j = 0; j < static_cast<int>(jobs); ++j) {
        int fd[2];
        if (pipe(fd) != 0)
            return 2;
        const pid_t pid = fork();
        if (pid < 0)
            return 2;
        if (pid == 0) {
            close(fd[0]);
            const Tally t = Job(j, static_cast<int>(jobs), games, seed, all, maxFrames);
            const bool ok = write(fd[1], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
            _exit(ok ? 0 : 3);
        }
        // Needed for the read loop below to see the end of the pipe if a child dies early.
        close(fd[1]);
        pipes.push_back(fd[0]);
        children.push_back(pid);
    }
    for (size_t j = 0; j < pipes.size(); ++j) {
        Tally t;
        size_t got = 0;
        while (got < sizeof t) {
            const ssize_t n = read(pipes[j], reinterpret_cast<char*>(&t) + got, sizeof t - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        close(pipes[j]);
        int status = 0;
        waitpid(children[j], &status, 0);
        // A partial tally would spoil the sums, so the run ends without printing any result.
        if (got != sizeof t) {
            std::fprintf(stderr, "tumblewick-sim: job %zu ended without a report\n", j + 1);
            return 1;
        }
        total.games += t.games;
        total.finished += t.finished;
        total.broken += t.broken;
        total.frames += t.frames;
        total.computerWins += t.computerWins;
        for (int s = 0; s < 4; ++s) total.winsBySeat[s] += t.winsBySeat[s];
        for (int s = 0; s < 2; ++s) {
            total.computerSeatGames[s] += t.computerSeatGames[s];
            total.computerSeatWins[s] += t.computerSeatWins[s];
        }
    }
    // Broken games are taken out of the unfinished count, as they stopped for another reason than
    // the frame limit.
    std::printf(
        "%s: %lld games, seed %llu, %lld won, %lld unfinished at %lld frames, %lld broken, %.0f frames a "
        "game\n",
        all ? "four computer players" : "computer against the plain player", total.games,
        static_cast<unsigned long long>(seed), total.finished, total.games - total.finished - total.broken,
        maxFrames, total.broken, total.games ? static_cast<double>(total.frames) / total.games : 0.0);
    if (all) {
        for (int s = 0; s < 4; ++s) {
            char what[32];
            std::snprintf(what, sizeof what, "seat %d", s + 1);
            // Shares are of finished games, so the four seats' wins add up to the whole.
            Share(what, total.winsBySeat[s], total.finished);
        }
    } else {
        Share("computer's wins", total.computerWins, total.finished);
        // Index 0 holds the games with the computer in seat 1, index 1 those with it in seat 2; a
        // gap between the two lines shows what the seat is worth.
        Share("  playing first", total.computerSeatWins[0], total.computerSeatGames[0]);
        Share("  playing second", total.computerSeatWins[1], total.computerSeatGames[1]);
        Share("seat 1's wins", total.winsBySeat[0], total.finished);
    }
    return total.broken ? 1 : 0;
}

}  // namespace versus
