// Writes a game down as a replay script while it is played: the messages and
// frames in order, and the generator values it consumed as a dice tape, so
// the script replays the same game whatever the seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/harness/bot.h"
#include "tools/harness/script.h"

namespace harness {

class Recorder {
public:
    void Clear();
    void Add(const Input& input);
    void AddRoll(int value) { rolls.push_back(value); }
    // The script text; `header` lines become comments at the top.
    std::string Script(const std::string& header, uint32_t seed) const;

private:
    std::vector<Command> commands;
    std::vector<int> rolls;
};

}  // namespace harness
