// A game killed at any frame and resumed from its journal goes on exactly as
// the game that was never interrupted: every frame from the cut to the end
// the same, records, dice, sounds and draw calls.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "control/game_state.h"
#include "journal/game_journal.h"
#include "journal/journal.h"
#include "journal/program_journal.h"
#include "tools/harness/replay.h"
#include "tools/harness/sim_game.h"

namespace {

struct TempFolder {
    std::string path;
    TempFolder() {
        char name[] = "/tmp/tumblewick-journal-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// A whole game the bot plays, as a script of keys and frames for the
// generator's own seed: no dice tape, the journal's seed makes the dice.
harness::Script PlayedGame(uint32_t seed, int players) {
    harness::SimGame game;
    harness::SimStats stats;
    harness::SimOptions o;
    o.seed = seed;
    o.botSeed = seed * 7 + 1;
    o.style.players = players;
    // Tab switches the display, which the journal keeps: a resumed game comes
    // back in the one it was in. A focus gain is left out: the first one a
    // window gets is its own coming up, swallowed, and a resumed game's new
    // window has that to come.
    o.style.focusPerMille = 0;
    o.style.tabPerMille = 3;
    harness::SimOutcome out = game.Play(o, &stats);
    EXPECT_TRUE(out.finished);
    harness::Script script, parsed;
    std::string error;
    EXPECT_TRUE(harness::ParseScript(game.Script(""), &parsed, &error)) << error;
    for (const harness::Command& c : parsed.commands)
        if (c.kind != harness::Command::Rolls)
            script.commands.push_back(c);
    return script;
}

// The same script from the moment `frames` frames have been drawn on; the
// first `frames` frames wait, while the journal plays them back.
harness::Script From(const harness::Script& script, uint32_t frames) {
    harness::Script rest;
    harness::Command wait;
    wait.input = harness::Input::Wait(frames);
    if (frames > 0)
        rest.commands.push_back(wait);
    uint32_t drawn = 0;
    for (const harness::Command& c : script.commands) {
        if (drawn >= frames) {
            rest.commands.push_back(c);
            continue;
        }
        if (c.kind == harness::Command::Play && c.input.kind == harness::Input::Frames) {
            const uint32_t left = c.input.value - std::min(c.input.value, frames - drawn);
            drawn += c.input.value - left;
            if (left > 0) {
                harness::Command tail = c;
                tail.input.value = left;
                rest.commands.push_back(tail);
            }
        }
    }
    return rest;
}

// A trace line without its frame number: the resumed run counts from its
// first drawn frame.
std::string Body(const std::string& line) {
    size_t comma = line.find(',');
    return comma == std::string::npos ? line : line.substr(comma);
}
std::string State(const std::string& line) {
    size_t at = line.find("\"state\"");
    return at == std::string::npos ? line : line.substr(at);
}

struct Killer final : GameObserver {
    journal::GameJournal* journal;
    uint32_t at;
    void KeyReachedGame(int key, bool shared) override { journal->KeyReachedGame(key, shared); }
    void TurnEnded() override { journal->TurnEnded(); }
    void FrameDrawn() override {
        journal->FrameDrawn();
        if (journal->Frames() == at)
            raise(SIGKILL);
    }
};

// Plays `script` to frame `at` in a child that kills itself there, with the
// journal written in `folder`; returns the journal's path.
std::string KilledAt(const harness::Script& script, uint32_t seed, uint32_t at, const std::string& folder) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        static journal::GameJournal game;
        game.say = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
        if (!game.Begin(folder, seed, 0))
            _exit(4);
        static Killer killer;
        killer.journal = &game;
        killer.at = at;
        SetGameObserver(&killer);
        harness::SessionOptions options;
        options.seeded = true;
        options.seed = seed;
        options.composition = false;
        harness::RunReplay(script, options, [](const std::string&) {});
        _exit(3);  // the game ended before the frame it was to be killed at
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    std::string path;
    for (const journal::Listed& l : journal::ListJournals(folder)) path = l.path;
    return path;
}

std::vector<std::string> Trace(const harness::Script& script, uint32_t seed) {
    std::vector<std::string> lines;
    harness::SessionOptions options;
    options.seeded = true;
    options.seed = seed;
    options.composition = false;
    harness::RunReplay(script, options, [&](const std::string& line) { lines.push_back(line); });
    lines.pop_back();  // the end line counts frames from the run's start
    return lines;
}

struct Case {
    uint32_t seed;
    int players;
};

class KilledAndResumed : public ::testing::TestWithParam<Case> {};

// Twenty random cuts in each of ten whole games, every size of game.
TEST_P(KilledAndResumed, GoesOnAsTheGameNeverInterrupted) {
    const Case c = GetParam();
    const harness::Script script = PlayedGame(c.seed, c.players);
    const std::vector<std::string> whole = Trace(script, c.seed);
    ASSERT_GT(whole.size(), 1000u);
    std::mt19937 pick(c.seed);
    for (int cut = 0; cut < 20; ++cut) {
        const uint32_t at = 1 + pick() % static_cast<uint32_t>(whole.size() - 2);
        TempFolder folder;
        const std::string path = KilledAt(script, c.seed, at, folder.path);
        ASSERT_FALSE(path.empty());
        journal::Contents contents;
        std::string error;
        ASSERT_TRUE(journal::ReadFile(path, &contents, &error)) << error;
        ASSERT_FALSE(contents.damaged) << contents.damage;
        ASSERT_EQ(contents.frames, at);

        journal::GameJournal game;
        ASSERT_TRUE(game.BeginResume(path, contents));
        const std::vector<std::string> resumed = Trace(From(script, at), contents.header.seed);
        game.End();
        // Frame `at` is drawn again, the records as they were; every frame after it whole.
        ASSERT_EQ(resumed.size(), whole.size() - at + 1) << "cut at frame " << at;
        ASSERT_EQ(State(resumed[0]), State(whole[at - 1])) << "cut at frame " << at;
        for (size_t i = 1; i < resumed.size(); ++i)
            ASSERT_EQ(Body(resumed[i]), Body(whole[at - 1 + i]))
                << "cut at frame " << at << ", frame " << at + i;

        // The resumed game went on writing the same journal: it is the whole game now.
        journal::Contents after;
        ASSERT_TRUE(journal::ReadFile(path, &after, &error)) << error;
        EXPECT_TRUE(after.finished);
        EXPECT_FALSE(after.damaged) << after.damage;
    }
}

// A game's journal played by the replay driver is the game again, frame for frame.
TEST(JournalReplay, PlaysTheWholeGameAgain) {
    const uint32_t seed = 31;
    const harness::Script script = PlayedGame(seed, 3);
    TempFolder folder;
    journal::GameJournal game;
    ASSERT_TRUE(game.Begin(folder.path, seed, 0));
    const std::vector<std::string> whole = Trace(script, seed);
    const std::string path = game.File().Path();
    game.End();
    journal::Contents contents;
    std::string error;
    ASSERT_TRUE(journal::ReadFile(path, &contents, &error)) << error;
    EXPECT_TRUE(contents.finished);
    EXPECT_GT(contents.lastTurn.turns, 10);

    const std::string out = folder.path + "/replayed.txt";
    ASSERT_EQ(std::system((std::string(TW_REPLAY_EXE) + " --journal '" + path + "' > '" + out + "'").c_str()),
              0);
    std::ifstream in(out);
    std::vector<std::string> replayed;
    for (std::string line; std::getline(in, line);) replayed.push_back(line);
    ASSERT_EQ(replayed.size(), whole.size() + 1);  // and its end line
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(replayed[i], whole[i]) << "frame " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Games, KilledAndResumed,
                         ::testing::Values(Case{11, 1}, Case{12, 2}, Case{13, 3}, Case{14, 4}, Case{15, 4},
                                           Case{16, 2}, Case{17, 3}, Case{18, 4}, Case{19, 1}, Case{20, 4}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "seed" + std::to_string(info.param.seed) + "_players" +
                                    std::to_string(info.param.players);
                         });

}  // namespace
