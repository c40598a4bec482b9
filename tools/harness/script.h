// Replay scripts: one command a line, parsed whole before anything runs, so a
// bad line is reported before the game starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless.h"
#include "tools/harness/input.h"

namespace harness {

// `key`, `syskey`, `focus`, `close` and `frame` are inputs; the rest act at
// once, with no message.
struct Command {
    enum Kind { Play, Rolls, Shot, Fail } kind = Play;
    int line = 0;                                                          // 1-based, for messages
    Input input;                                                           // Play
    std::vector<int> rolls;                                                // Rolls
    std::string file;                                                      // Shot
    headless::FailPoint failPoint = headless::FailPoint::CreateD3DObject;  // Fail
};

struct Script {
    std::vector<Command> commands;
};

// Decimal or 0x-hex, no sign, at most `max`.
bool ParseNumber(std::string_view word, uint64_t max, uint64_t* value);

// Bounds on what a tool reads: a script as long as the longest game the
// simulator writes down, fits several times over.
constexpr size_t kMaxScriptBytes = 16u << 20;
constexpr size_t kMaxLineLength = 4096;

// A word as a one-line message may echo it: quoted, at most 32 characters,
// anything unprintable as \xNN.
std::string Quote(std::string_view word);

// The whole of a regular file, a device or a pipe ("-": standard input), at
// most `limit` bytes; false with a one-line message for a folder, a missing
// or unreadable file and anything longer.
bool ReadBounded(const char* path, size_t limit, std::string* text, std::string* error);

// False with a one-line message ("line 4: ...") on the first bad line.
bool ParseScript(std::string_view text, Script* script, std::string* error);

// The name a script uses for a failure point, and back.
const char* FailPointName(headless::FailPoint point);
bool FailPointFromName(std::string_view name, headless::FailPoint* point);

// Script text for commands, as a tool writes a game down.
std::string FormatInput(const Input& input);
std::string FormatCommand(const Command& command);

}  // namespace harness
