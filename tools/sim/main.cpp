// tumblewick-sim: whole games headless with a bot at the keys, the records
// checked after every frame, and the figures a designer wants at the end.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/options.h"
#include "tools/harness/script.h"
#include "tools/harness/sim_game.h"
#include "tools/sim/versus.h"

namespace {

// The run's options with their defaults. The char pointers own nothing: main points them at
// strings of its own that outlive every job, and null means that no such file was asked for.
struct Config {
    long long games = 100;
    int players = 4;
    uint64_t seed = 1;
    long long maxFrames = 200000;
    int jobs = 1;
    const char* failureScript = nullptr;
    long long scriptGame = -1;  // --script-game G FILE: write that game down, however it ends
    const char* scriptGameFile = nullptr;
    bool tab = false, pixels = false, quiet = false, verbose = false, allowUnfinished = false;
    bool checks = true;
};

// What a job hands back to the parent through its pipe.
struct JobReport {
    // A forked job sends this struct as raw bytes, so each field, those inside SimStats included,
    // has to be plain data: a std::string or a pointer would mean nothing in the parent.
    harness::SimStats stats;
    bool broken = false;
    long long game = 0, frame = 0;
    uint32_t seed = 0;
    char violation[240] = {};
    long peakKilobytes = 0, firstGameKilobytes = 0, lastKilobytes = 0;
    bool gameUnwritten = false, failureUnwritten = false;  // --script-game, --failure-script
};

// Writes a whole file; false when any part of it could not be.
bool WriteText(const char* path, const char* mode, const std::string& text) {
    std::FILE* f = std::fopen(path, mode);
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close comes first so that it happens even after a short write, and because buffered text
    // may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// Scatters the bits so that neighbouring game numbers give very different seeds. Each step can be
// undone, so two different inputs never give the same 64-bit result.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Memory held right now, or 0 when it cannot be read. The second number in statm counts pages:
// with pages of 4096 bytes, 1000 of them make 4000 kB.
long ResidentKilobytes() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Linux gives ru_maxrss in kilobytes already. It is the highest point of the process so far and
// never falls, unlike the resident figure.
long PeakKilobytes() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Plays every jobs-th game starting at its own number: with four jobs, job 1 plays games 1, 5 and
// 9. Seeds depend on the run's seed and the game's number, not on the job, so the number of jobs
// does not change which games are set up. A broken game ends the job, so the report holds the
// lowest broken game of its share.
JobReport RunJob(const Config& config, int job) {
    JobReport report;
    harness::SimGame game;
    for (long long g = job; g < config.games; g += config.jobs) {
        harness::SimOptions o;
        // The factor keeps runs with neighbouring seeds apart: seed 1 reaches the first game of
        // seed 2, at 2000006, only with its game 1000003.
        uint64_t mixed = Mix(config.seed * 1000003ull + static_cast<uint64_t>(g));
        o.seed = static_cast<uint32_t>(mixed);
        o.botSeed = Mix(mixed);
        // With --players 0 the count is drawn from 1 to 4 by a separate mix of the game's number,
        // so it repeats along with the game.
        o.style.players = config.players > 0 ? config.players : 1 + static_cast<int>(Mix(mixed + 7) % 4);
        o.style.tabPerMille = config.tab ? 1 : 0;
        o.maxFrames = config.maxFrames;
        o.composition = config.pixels;
        o.check = config.checks;
        // Recording is needed for any game that may have to be written as a script: every game
        // when a failure script is wanted, since a break is not known in advance, otherwise just
        // the chosen one.
        o.record = config.failureScript != nullptr || g == config.scriptGame;
        harness::SimOutcome out = game.Play(o, &report.stats);
        // One sample after the job's first game; compared with the one taken at the end, it shows
        // whether memory grows from game to game.
        if (g == job)
            report.firstGameKilobytes = ResidentKilobytes();
        if (g == config.scriptGame) {
            // Taken before the next Play, because the same SimGame is used for every game and
            // Script does not say which one it wants.
            std::string text =
                game.Script("tumblewick-sim --seed " + std::to_string(config.seed) + ": game " +
                            std::to_string(g) + ", " + std::to_string(out.frames) + " frames");
            if (!WriteText(config.scriptGameFile, "w", text))
                report.gameUnwritten = true;
        }
        if (config.verbose) {
            // The string built for the winner lives until printf returns, so its c_str() holds for
            // this call. Players are counted from 1 in print and from 0 in the code.
            std::printf("game %lld: %d players, %lld frames, %s\n", g, o.style.players, out.frames,
                        out.broken     ? "broken"
                        : out.finished ? ("won by player " + std::to_string(out.winner + 1)).c_str()
                                       : "unfinished");
            // A forked job leaves through _exit, which does not flush stdio, so a line still in
            // the buffer then would be lost.
            std::fflush(stdout);
        }
        if (out.broken) {
            report.broken = true;
            report.game = g;
            report.frame = out.frames;
            report.seed = o.seed;
            // Cut to 239 characters and a closing null if the text is longer.
            std::snprintf(report.violation, sizeof report.violation, "%s", out.violation.c_str());
            if (config.failureScript) {
                char header[400];
                std::snprintf(header, sizeof header,
                              "tumblewick-sim --seed %llu: game %lld (%d players), frame %lld\nbroken: %s",
                              static_cast<unsigned long long>(config.seed), g, o.style.players, out.frames,
                              report.violation);
                std::string text = game.Script(header);
                // The first job to fail writes the file; "x": never over another's.
                if (!WriteText(config.failureScript, "wx", text) && errno != EEXIST)
                    report.failureUnwritten = true;
            }
            break;
        }
    }
    report.lastKilobytes = ResidentKilobytes();
    report.peakKilobytes = PeakKilobytes();
    return report;
}

// One line on standard error, exit status 2.
int Fail(const std::string& what) {
    std::fprintf(stderr, "tumblewick-sim: %s (tumblewick-sim --help lists the options)\n", what.c_str());
    return 2;
}

// A file the run will write: made (empty) now, so that a path that cannot be
// written is refused before any game is played.
bool Writable(const char* path) {
    std::FILE* f = std::fopen(path, "w");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// The position in the table is the square kind's number, the index of SimStats::landings, so 14 is
// Trophy 3 and 15 is Trophy 2. The kind must be 0 to 23; nothing here checks it.
const char* KindName(int kind) {
    static const char* const kNames[24] = {
        "Start",        "FormChange 1", "FormChange 2", "FormChange 3",  "FormChange 4",  "FormChange 5",
        "FormChange 6", "Hazard",       "CoinBonus",    "Chance",        "Duel",          "Shortcut",
        "Trophy 0",     "Trophy 1",     "Trophy 3",     "Trophy 2",      "Trophy 4",      "Trophy 5",
        "Trophy 6",     "Trophy 7",     "ItemDraw",     "BackToSquare2", "BackToSquare7", "RandomJump"};
    return kNames[kind];
}

// Prints the figures of all jobs added together, except for memory, which belongs to one process
// and is taken from the first job's report.
void PrintStatistics(const Config& config, const harness::SimStats& s, double seconds,
                     const JobReport& memory) {
    // At least 1, so that the averages below never divide by zero.
    double games = s.games > 0 ? static_cast<double>(s.games) : 1.0;
    std::printf("games %lld (%lld won, %lld unfinished at %lld frames), players %s, seed %llu, jobs %d%s\n",
                s.games, s.finished, s.games - s.finished, config.maxFrames,
                config.players > 0 ? std::to_string(config.players).c_str() : "1-4",
                static_cast<unsigned long long>(config.seed), config.jobs,
                config.checks ? "" : ", records not checked");
    std::printf("time %.2f s: %.2f games/s, %.0f frames/s\n", seconds, static_cast<double>(s.games) / seconds,
                static_cast<double>(s.frames) / seconds);
    std::printf("frames per game: %.0f on average, %lld to %lld; %lld frames in all\n",
                static_cast<double>(s.frames) / games, s.minFrames, s.maxFrames, s.frames);
    std::printf("per game: %.1f moves, %.1f turn hand-overs, %.1f duels, %.1f items used, %.2f help visits\n",
                static_cast<double>(s.moves) / games, static_cast<double>(s.turns) / games,
                static_cast<double>(s.duels) / games, static_cast<double>(s.itemsUsed) / games,
                static_cast<double>(s.helpOpened) / games);
    std::printf("trophies lost: %lld to duels (%.2f per game), %lld to other penalties\n",
                s.trophiesLostToDuels, static_cast<double>(s.trophiesLostToDuels) / games,
                s.trophiesLostOtherwise);
    if (s.displaySwitches)
        std::printf("display mode changes: %lld\n", s.displaySwitches);
    std::printf("wins by starting slot:");
    // The share is of the games won, not of those played, as an unfinished game has no winner: 26
    // wins in 100 finished games print 26.0% even if 120 were played.
    for (int i = 0; i < 4; ++i) {
        std::printf("  %d: %lld (%.1f%%)", i + 1, s.winsBySlot[i],
                    s.finished
                        ? 100.0 * static_cast<double>(s.winsBySlot[i]) / static_cast<double>(s.finished)
                        : 0.0);
    }
    std::printf("\nlandings by square kind (%lld moves):\n", s.moves);
    for (int k = 0; k < 24; ++k) {
        std::printf(
            "  %2d %-14s %9lld  %5.2f%%\n", k, KindName(k), s.landings[k],
            s.moves ? 100.0 * static_cast<double>(s.landings[k]) / static_cast<double>(s.moves) : 0.0);
    }
    std::printf("memory (job 1): resident %ld kB after its first game, %ld kB at the end; peak %ld kB\n",
                memory.firstGameKilobytes, memory.lastKilobytes, memory.peakKilobytes);
}

}  // namespace

// Settles every option and proves the output paths before a game is played, then runs the jobs, in
// this process or in forked ones, adds up their reports and picks the exit status from the sum.
int main(int argc, char** argv) {
    Config config;
    // Looked for in the first place only. The whole argv is passed on, --versus included, which is
    // why versus::Main declares that flag as well.
    if (argc > 1 && std::strcmp(argv[1], "--versus") == 0)
        return versus::Main(argc, argv);  // computer players: tools/sim/versus.cpp
    constexpr long long kMany = 1ll << 40;
    bool pixels = false, noChecks = false;
    std::string failureScript, scriptGameFile;
    const char* slash = std::strrchr(argv[0], '/');
    cli::Options cli(slash != nullptr ? slash + 1 : argv[0], "",
                     "Plays whole games with a bot at the keys and checks the records after every frame.");
    // Only the last part of argv[0] names the program in the help text.
    cli.Number("games", "N", 1, kMany, &config.games, "games to play (default 100)")
        .Number("players", "K", 0, 4, &config.players, "players a game; 0 mixes one to four (default 4)")
        .Custom("seed", "S", "the first game's seed, 0 to 2^64-1 (default 1)",
                [&config](const std::string& v) {
                    // The seed may use all 64 bits, more than a long long limit can express, so it
                    // has its own reader. An empty string means accepted; any other is the
                    // complaint to show.
                    return harness::ParseNumber(v, ~0ull, &config.seed)
                               ? std::string()
                               : "takes a number 0..18446744073709551615 (decimal or 0x-hex), got " +
                                     cli::Options::Quote(v);
                })
        .Number("max-frames", "F", 1, kMany, &config.maxFrames, "frames a game may last (default 200000)")
        .Number("jobs", "J", 1, 256, &config.jobs, "processes to play the games in (default 1)")
        .Text("failure-script", "FILE", &failureScript,
              "write the game that broke an invariant as a replay script")
        .Pair("script-game", "G FILE", "write game G (counted from 0) as a replay script",
              [&config, &scriptGameFile](const std::string& g, const std::string& file) {
                  long long n = 0;
                  // Just the widest limit is checked here, because --games may still follow on the
                  // command line; the check against the real number of games comes after parsing.
                  if (!cli::Options::ReadNumber(g, 0, (1ll << 40) - 1, &n))
                      return cli::Options::NumberProblem(0, (1ll << 40) - 1, g);
                  config.scriptGame = n;
                  scriptGameFile = file;
                  return std::string();
              })
        .Flag("tab", &config.tab, "let the bot switch the display now and then (slow)")
        .Flag("pixels", &pixels, "compose every frame's pixels (slow)")
        .Flag("quiet", &config.quiet, "print less")
        .Flag("verbose", &config.verbose, "one line per game")
        .Flag("no-checks", &noChecks, "play without checking the records")
        .Flag("allow-unfinished", &config.allowUnfinished, "exit 0 even when games reach --max-frames")
        .Epilogue(
            "--versus plays computer players against a plain one (tumblewick-sim --versus --help).\n"
            "Exit status: 0 when every game kept every invariant, 1 when one broke, 2 for a bad\n"
            "argument or a file that cannot be written.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 0, 0); status >= 0)
        return status;
    config.checks = !noChecks;
    // The pointers stay good because the strings live to the end of main and are not changed from
    // here on.
    if (!failureScript.empty())
        config.failureScript = failureScript.c_str();
    if (!scriptGameFile.empty())
        config.scriptGameFile = scriptGameFile.c_str();
    if (pixels) {
#if TW_NULL_RENDERER
        // This build draws nothing: its twin with the real renderer composes.
        std::string twin = std::string(argv[0]) + "-pixels";
        // On success execv does not return: the twin takes over the process with the same
        // arguments, --pixels among them. The lines after it run only when it could not be
        // started.
        execv(twin.c_str(), argv);
        std::fprintf(stderr, "tumblewick-sim: --pixels needs %s\n", twin.c_str());
        return 2;
#endif
        config.pixels = true;
    }
    // Without --script-game the number is -1 and passes, as there is at least one game.
    if (config.scriptGame >= config.games) {
        return Fail("--script-game takes a game 0.." + std::to_string(config.games - 1) + " of --games " +
                    std::to_string(config.games) + ", got " + std::to_string(config.scriptGame));
    }
    // No job is left without a game: --games 3 --jobs 8 runs three. The cast fits, since the value
    // is then below the old job count of at most 256.
    if (config.jobs > config.games)
        config.jobs = static_cast<int>(config.games);
    if (config.scriptGameFile && !Writable(config.scriptGameFile))
        return Fail("cannot write --script-game file " + harness::Quote(config.scriptGameFile) + ": " +
                    std::strerror(errno));
    if (config.failureScript) {
        // Made now to prove it can be written, then removed: it exists only when a game broke.
        if (!Writable(config.failureScript))
            return Fail("cannot write --failure-script file " + harness::Quote(config.failureScript) + ": " +
                        std::strerror(errno));
        // It must be gone before the jobs start: RunJob opens it with "wx", which fails on an
        // existing file, and takes that failure to mean that another job was there first.
        std::remove(config.failureScript);
    }

    auto start = std::chrono::steady_clock::now();
    std::vector<JobReport> reports;
    // A single job plays in this process, without fork or pipe.
    if (config.jobs == 1) {
        reports.push_back(RunJob(config, 0));
    } else {
        // Text still buffered at a fork is copied into the child, whose own fflush in verbose mode
        // would print it again.
        std::fflush(stdout);
        std::vector<int> pipes;
        std::vector<pid_t> children;
        for (int j = 0; j < config.jobs; ++j) {
            int fd[2];
            if (pipe(fd) != 0) {
                std::perror("tumblewick-sim: pipe");
                return 2;
            }
            pid_t pid = fork();
            if (pid < 0) {
                std::perror("tumblewick-sim: fork");
                return 2;
            }
            if (pid == 0) {
                close(fd[0]);
                JobReport r = RunJob(config, j);
                ssize_t written = write(fd[1], &r, sizeof r);
                // Leaves at once, without running the parent's exit handlers or flushing buffers
                // inherited from it. Status 3 marks a report not written in full.
                _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 3);
            }
            // With the parent's copy of the write end closed, the child holds the last one, so the
            // read below ends when the child dies instead of waiting forever.
            close(fd[1]);
            pipes.push_back(fd[0]);
            children.push_back(pid);
        }
        // Reports are collected in job order, not in order of finishing, so the first in the
        // vector is always job 1's; a job that is done early waits with its report in the pipe.
        for (int j = 0; j < config.jobs; ++j) {
            JobReport r;
            size_t got = 0;
            // One read may bring just part of the report, so it goes on until the struct is full;
            // zero or less means that the pipe ended or failed.
            while (got < sizeof r) {
                ssize_t n = read(pipes[j], reinterpret_cast<char*>(&r) + got, sizeof r - got);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            close(pipes[j]);
            int status = 0;
            // Reaps the child, so that none stays behind as a zombie, and fetches its status for
            // the message below.
            waitpid(children[j], &status, 0);
            if (got != sizeof r) {
                std::fprintf(stderr, "tumblewick-sim: job %d ended without a report (status %d)\n", j + 1,
                             status);
                return 1;
            }
            reports.push_back(r);
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    harness::SimStats total;
    const JobReport* failure = nullptr;
    const char* unwritten = nullptr;
    for (const JobReport& r : reports) {
        total.Add(r.stats);
        // Each job reports the first break in its share, so the smallest of these is the lowest
        // broken game of the run: breaks at games 8 and 5 in two jobs report 5. The pointer leads
        // into reports, which must not change from here on.
        if (r.broken && (!failure || r.game < failure->game))
            failure = &r;
        if (r.gameUnwritten)
            unwritten = config.scriptGameFile;
        if (r.failureUnwritten)
            unwritten = config.failureScript;
    }
    // --quiet does not hide the statistics of a run that broke.
    if (!config.quiet || failure)
        PrintStatistics(config, total, seconds, reports.front());
    if (failure) {
        std::fprintf(
            stderr, "tumblewick-sim: invariant broken: %s (seed %llu, game %lld, frame %lld, game seed %u)\n",
            failure->violation, static_cast<unsigned long long>(config.seed), failure->game, failure->frame,
            failure->seed);
        if (config.failureScript && !unwritten)
            std::fprintf(stderr, "tumblewick-sim: the game is in %s\n", config.failureScript);
    }
    if (unwritten) {
        std::fprintf(stderr, "tumblewick-sim: could not write %s\n", harness::Quote(unwritten).c_str());
        return 1;
    }
    if (failure)
        return 1;
    // No game broke if this line is reached, so every game without a winner ran out of frames.
    long long unfinished = total.games - total.finished;
    if (unfinished > 0 && !config.allowUnfinished) {
        std::fprintf(stderr,
                     "tumblewick-sim: %lld of %lld games reached --max-frames %lld without a winner "
                     "(--allow-unfinished accepts that)\n",
                     unfinished, total.games, config.maxFrames);
        return 1;
    }
    return 0;
}
