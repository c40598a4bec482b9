// Plays a script against the real game and hands out the trace line by line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/harness/script.h"
#include "tools/harness/session.h"

namespace harness {

struct ReplayResult {
    int frames = 0;
    std::string end;                  // "quit", "script" or "init-failed"
    std::vector<std::string> errors;  // commands that could not be carried out, "line N: ..."
};

// `emit` gets every trace line, without its newline.
ReplayResult RunReplay(const Script& script, const SessionOptions& options,
                       const std::function<void(const std::string&)>& emit);

}  // namespace harness
