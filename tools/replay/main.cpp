// tumblewick-replay [--seed N] [--no-audio] [--whole-frames] SCRIPT
// Plays a script of window messages against the real game, headless, and
// prints what happened after every frame as JSON Lines.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
    cli::Options cli("tumblewick-replay", "SCRIPT|-",
                     "Plays a script of window messages against the real game, headless, and prints what\n"
                     "happened after every frame as JSON Lines.");
    cli.Number("seed", "N", 0, 0xFFFFFFFFll, &options.seed, "the generator's seed (else from the time)",
               &options.seeded)
        .Flag("no-audio", &noAudio, "play as if there were no sound device")
        .Flag("whole-frames", &wholeFrames, "compose every frame whole")
        .Epilogue("Exit status: 0 when the script ran, 2 for a bad line or argument.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 1, 1); status >= 0)
        return status;
    options.audio = !noAudio;
    // Every frame composed whole, as a check on composing only what changed.
    if (wholeFrames)
        headless::ComposeWholeFrames(true);
    const char* path = operands[0].c_str();

    std::string text, error;
    if (!harness::ReadBounded(path, harness::kMaxScriptBytes, &text, &error))
        return Fail(error);
    std::string shown = std::strcmp(path, "-") == 0 ? "standard input" : harness::Quote(path);

    harness::Script script;
    if (!harness::ParseScript(text, &script, &error)) {
        return Fail(shown + ": " + error);
    }
    text = std::string();

    harness::ReplayResult result = harness::RunReplay(script, options, [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    });
    std::fflush(stdout);
    if (!result.errors.empty()) {
        // The game ran; a command it could not carry out is still a bad line.
        return Fail(shown + ": " + result.errors.front());
    }
    return 0;
}
