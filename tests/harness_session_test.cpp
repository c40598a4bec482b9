// Tools play many games in one process: a fresh start must forget the last
// game entirely, or a fuzz input's outcome would depend on the one before it.
#include <gtest/gtest.h>

#include "tools/harness/replay.h"

namespace {

std::vector<std::string> TraceOf(const char* text) {
    harness::Script script;
    std::string error;
    EXPECT_TRUE(harness::ParseScript(text, &script, &error)) << error;
    harness::SessionOptions options;
    options.seeded = true;
    options.seed = 3;
    std::vector<std::string> lines;
    harness::RunReplay(script, options, [&](const std::string& line) { lines.push_back(line); });
    return lines;
}

// Each script, played after each other one, gives the trace it gives first.
TEST(Session, AGameIsTheSameWhateverCameBefore) {
    const char* scripts[] = {
        "fail LoadImages\nframe\n",       // start-up fails with no step of its own to name
        "fail CreateD3DDevice\nframe\n",  // start-up fails naming its step
        "frame\nfail CheckDisplayMode\nkey 0x09\nframe 2\n",    // a failed switch, left as it is
        "frame\nkey 0x70\nkey 0x28\nframe\nkey 0x09\nframe\n",  // help open on page 1, windowed
        "key 0x20\nkey 0x27\nkey 0x20\nkey 0x20\nframe 40\n",   // a two-player game under way
        "frame\nfocus\nframe\n",                                // the focus rule's flag used up
    };
    std::vector<std::vector<std::string>> first;
    for (const char* s : scripts) first.push_back(TraceOf(s));
    for (size_t before = 0; before < std::size(scripts); ++before) {
        for (size_t i = 0; i < std::size(scripts); ++i) {
            TraceOf(scripts[before]);
            EXPECT_EQ(TraceOf(scripts[i]), first[i]) << "script " << i << " after script " << before;
        }
    }
}

}  // namespace
