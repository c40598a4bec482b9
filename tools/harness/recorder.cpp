/*
 * Keeps inputs and generator values in two separate lists, each in arrival order, and joins them
 * into script text on request. The text puts the whole tape before the first command, so the
 * values are queued before the game can draw any. Clear empties both lists together, because a
 * tape matches only the inputs it was drawn under.
 */
#include "tools/harness/recorder.h"

#include "rules/random/tape.h"

namespace harness {

void Recorder::Clear() {
    commands.clear();
    rolls.clear();
}

void Recorder::Add(const Input& input) {
    // Waits of 3 and then 2 frames become one command, written as "frame 5".
    if (input.kind == Input::Frames && !commands.empty() && commands.back().input.kind == Input::Frames) {
        commands.back().input.value += input.value;
        return;
    }
    Command c;
    c.input = input;
    commands.push_back(c);
}

std::string Recorder::Script(const std::string& header, uint32_t seed) const {
    std::string out;
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find('\n', start);
        if (end == std::string::npos)
            end = header.size();
        out += "# " + header.substr(start, end - start) + "\n";
        // A newline at the very end of the header ends the loop here, so it adds no empty comment
        // line.
        start = end + 1;
    }
    out += "# replay: tumblewick-replay --seed " + std::to_string(seed) + " FILE\n";
    // A longer tape is left out whole, since the replay's tape holds no more; the seed line above
    // is still written.
    if (rolls.size() <= static_cast<size_t>(kRandomTapeCapacity)) {
        // Every value the game drew, in order: the same game under any seed.
        for (size_t i = 0; i < rolls.size(); i += 16) {
            out += "rolls";
            for (size_t k = i; k < i + 16 && k < rolls.size(); ++k) out += " " + std::to_string(rolls[k]);
            out += "\n";
        }
    }
    for (const Command& c : commands) out += FormatCommand(c) + "\n";
    return out;
}

}  // namespace harness
