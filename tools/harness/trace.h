// The JSON Lines trace: one object after every drawn frame, read straight
// from the game's own records, and one last line when the run ends.
#pragma once

#include <string>
#include <vector>

#include "graphics/draw_log.h"
#include "platform/headless/headless.h"

namespace harness {

// Appends JSON text; the caller keeps the structure balanced.
struct Json {
    std::string out;

    void Raw(const char* text) { out += text; }
    void Int(long long value);
    void String(const std::string& text);
    void IntArray(const int* values, int count);
    void ByteArray(const unsigned char* values, int count);
};

// What happened since the previous line.
struct Happenings {
    std::vector<int> rng;
    std::vector<headless::SoundCall> sounds;
    std::vector<headless::Box> boxes;
};

void AppendSounds(Json& json, const std::vector<headless::SoundCall>& sounds);
void AppendBoxes(Json& json, const std::vector<headless::Box>& boxes);
void AppendDraws(Json& json, const DrawLog& log);
// "game", "players", "dice", "duel", "characterSelect", "helpScreen".
void AppendState(Json& json);

// {"frame": n, "rng": [...], "sounds": [...], "draws": [...], "boxes": [...], "state": {...}}
std::string FrameLine(int frame, const Happenings& since, const DrawLog& draws);
// {"end": "quit" | "script" | "init-failed", ["errorText": ...,] "frames": n, "sounds": [...], "boxes":
// [...], "rng": [...]}
std::string EndLine(const char* how, const char* errorText, int frames, const Happenings& since);

}  // namespace harness
