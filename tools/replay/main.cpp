// tumblewick-replay [--seed N] [--no-audio] [--whole-frames] SCRIPT
// tumblewick-replay [--no-audio] [--whole-frames] --journal FILE
// Plays a script of window messages, or a game's journal, against the real
// game, headless, and prints what happened after every frame as JSON Lines.
#include <cstdio>
#include <cstring>
#include <string>

#include "journal/game_journal.h"
#include "platform/headless/headless.h"
#include "tools/harness/replay.h"

namespace {

constexpr const char* kUsage =
    "usage: tumblewick-replay [--seed N] [--no-audio] [--whole-frames] SCRIPT|- | --journal FILE";

// One line on standard error, exit status 2.
int Fail(const std::string& what) {
    std::fprintf(stderr, "tumblewick-replay: %s\n", what.c_str());
    return 2;
}
int Usage(const std::string& what) {
    return Fail(what + " (" + kUsage + ")");
}

}  // namespace

int main(int argc, char** argv) {
    harness::SessionOptions options;
    const char* path = nullptr;
    const char* journalPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--journal") {
            if (i + 1 >= argc)
                return Usage("--journal needs a file");
            journalPath = argv[++i];
        } else if (arg == "--seed") {
            uint64_t seed;
            if (i + 1 >= argc)
                return Usage("--seed needs a number");
            if (!harness::ParseNumber(argv[++i], 0xFFFFFFFFu, &seed)) {
                return Usage("--seed takes a number 0..4294967295 (decimal or 0x-hex), got " +
                             harness::Quote(argv[i]));
            }
            options.seeded = true;
            options.seed = static_cast<uint32_t>(seed);
        } else if (arg == "--no-audio") {
            options.audio = false;
        } else if (arg == "--whole-frames") {
            // Every frame composed whole, as a check on composing only what changed.
            headless::ComposeWholeFrames(true);
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", kUsage);
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return Usage("unknown option " + harness::Quote(arg));
        } else if (path) {
            return Usage("one script only");
        } else {
            path = argv[i];
        }
    }
    auto print = [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    };
    if (journalPath != nullptr) {
        if (path || options.seeded)
            return Usage("a journal brings its own keys and seed");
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
        return Usage("no script given");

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
