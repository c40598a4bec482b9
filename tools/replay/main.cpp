// tumblewick-replay [--seed N] [--no-audio] [--whole-frames] SCRIPT
// tumblewick-replay [--no-audio] [--whole-frames] --journal FILE
// Plays a script of window messages, or a game's journal, against the real
// game, headless, and prints what happened after every frame as JSON Lines.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "journal/game_journal.h"
#include "platform/headless/headless.h"
#include "tools/common/options.h"
#include "tools/harness/replay.h"

namespace {

// One line on standard error, exit status 2.
int Fail(const std::string& what) {
    std::fprintf(stderr, "tumblewick-replay: %s\n", what.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    harness::SessionOptions options;
    bool noAudio = false, wholeFrames = false;
    std::string journalFile;
    cli::Options cli(
        "tumblewick-replay", "SCRIPT|-",
        "Plays a script of window messages (or a game's journal) against the real game, headless,\n"
        "and prints what happened after every frame as JSON Lines.");
    cli.Number("seed", "N", 0, 0xFFFFFFFFll, &options.seed, "the generator's seed (else from the time)",
               &options.seeded)
        .Flag("no-audio", &noAudio, "play as if there were no sound device")
        .Flag("whole-frames", &wholeFrames, "compose every frame whole")
        .Text("journal", "FILE", &journalFile, "play a game's journal instead of a script")
        .Epilogue("Exit status: 0 when the script ran, 2 for a bad line or argument.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 0, 1); status >= 0)
        return status;
    options.audio = !noAudio;
    // Every frame composed whole, as a check on composing only what changed.
    if (wholeFrames)
        headless::ComposeWholeFrames(true);
    const char* path = operands.empty() ? nullptr : operands[0].c_str();
    const char* journalPath = journalFile.empty() ? nullptr : journalFile.c_str();
    auto print = [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    };
    if (journalPath != nullptr) {
        if (path || options.seeded)
            return cli.Misuse("a journal brings its own keys and seed");
        journal::Contents contents;
        std::string error;
        if (!journal::ReadFile(journalPath, &contents, &error))
            return Fail(harness::Quote(journalPath) + ": " + error);
        if (contents.damaged)
            std::fprintf(stderr, "tumblewick-replay: %s: %s; played to its last good record\n",
                         harness::Quote(journalPath).c_str(), contents.damage.c_str());
        // Every frame the journal reached, its keys at their frames, then the end.
        harness::Script script;
        harness::Command frames;
        frames.input = harness::Input::Wait(contents.frames > 0 ? contents.frames : 1);
        script.commands.push_back(frames);
        options.seeded = true;
        options.seed = contents.header.seed;
        journal::GameJournal game;
        game.BeginPlayback(contents);
        harness::RunReplay(script, options, print);
        game.End();
        std::fflush(stdout);
        return 0;
    }
    if (!path)
        return cli.Misuse("missing SCRIPT|-");

    std::string text, error;
    if (!harness::ReadBounded(path, harness::kMaxScriptBytes, &text, &error))
        return Fail(error);
    std::string shown = std::strcmp(path, "-") == 0 ? "standard input" : harness::Quote(path);

    harness::Script script;
    if (!harness::ParseScript(text, &script, &error)) {
        return Fail(shown + ": " + error);
    }
    text = std::string();

    harness::ReplayResult result = harness::RunReplay(script, options, print);
    std::fflush(stdout);
    if (!result.errors.empty()) {
        // The game ran; a command it could not carry out is still a bad line.
        return Fail(shown + ": " + result.errors.front());
    }
    return 0;
}
