// The replay scripts kept in tests/replays: each runs through the driver, its
// trace must keep the format to the letter, and the properties written in the
// script (#expect lines) or its expected trace (NAME.trace) must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "tests/harness_json.h"
#include "tools/harness/invariants.h"
#include "tools/harness/replay.h"

namespace {

namespace fs = std::filesystem;

// Runs each replay script as its own parameterised test. The # directives are read from the script
// first, since they set the options of the run; then the same text is played through the driver
// and its trace is collected line by line, both raw and parsed. The parsed lines are tested for
// their shape and against the #expect lines, with the last one taken as the end line and those
// before it as frames. If an expected trace lies beside the script, the raw lines are compared
// with it as well.
std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The raw lines serve the comparison with a kept trace, the parsed values everything else. A line
// that fails to parse stays in lines but gets no entry in values, so after such a failure the two
// no longer share indexes.
struct Traced {
    std::vector<std::string> lines;
    std::vector<json::Value> values;
    harness::ReplayResult result;
};

// Runs the script; each frame line also gets a "run" object of facts the
// trace does not carry (presents, virtual clock, whether a back buffer exists),
// read at the same moment.
Traced Trace(const std::string& text, const harness::SessionOptions& options) {
    Traced t;
    harness::InvariantChecker checker;
    harness::Script script;
    std::string error;
    // A non-fatal check, because googletest's ASSERT macros need a function returning void and
    // this one returns the trace.
    EXPECT_TRUE(harness::ParseScript(text, &script, &error)) << error;
    t.result = harness::RunReplay(script, options, [&](const std::string& line) {
        t.lines.push_back(line);
        harness::Violation violation;
        // rfind with position 0 is a starts-with test. It comes first in the condition, so the
        // invariants are not checked on the end line. A violation is reported as a failure, but
        // the run carries on and further frames are still recorded.
        if (line.rfind("{\"frame\"", 0) == 0 && !checker.Check(&violation)) {
            ADD_FAILURE() << "after frame " << t.lines.size() << ": " << violation.text;
        }
        json::Value v;
        std::string bad;
        if (!json::Parse(line, &v, &bad)) {
            ADD_FAILURE() << "line " << t.lines.size() << " is not JSON (" << bad
                          << "): " << line.substr(0, 200);
            // This leaves the callback alone, not the run: later lines are still received and
            // parsed.
            return;
        }
        json::Value run;
        run.kind = json::Value::Object;
        // Every fact becomes a JSON number, the test for a back buffer included, so a script
        // compares backBuffer with 1 or 0 and not with true or false.
        auto number = [](double n) {
            json::Value x;
            x.kind = json::Value::Number;
            x.number = n;
            return x;
        };
        run.members.emplace_back("presents", number(headless::PresentCount()));
        run.members.emplace_back("clockMs", number(static_cast<double>(headless::Milliseconds())));
        run.members.emplace_back("backBuffer", number(headless::BackBuffer() != nullptr));
        run.members.emplace_back("devices", number(headless::Live().devices));
        // Appended last, on frame lines and the end line alike, which is where CheckContract looks
        // for it. The raw text was stored before this, so a kept .trace file never contains the
        // run object.
        v.members.emplace_back("run", std::move(run));
        t.values.push_back(std::move(v));
    });
    return t;
}

// Keeps the stored order and any repeats, so comparing the result with a list catches a moved or
// doubled key as well as a missing one.
std::vector<std::string> Keys(const json::Value& v) {
    std::vector<std::string> keys;
    for (const auto& m : v.members) keys.push_back(m.first);
    return keys;
}

// The shape every trace has, whatever the script.
void CheckContract(const Traced& t) {
    // Must stop here on an empty trace: the unsigned subtraction below would wrap round to a huge
    // frame count.
    ASSERT_FALSE(t.values.empty()) << "no end line";
    const std::vector<std::string> frameKeys = {"frame", "rng", "sounds", "draws", "boxes", "state", "run"};
    const size_t frames = t.values.size() - 1;
    for (size_t i = 0; i < frames; ++i) {
        const json::Value& v = t.values[i];
        SCOPED_TRACE("frame line " + std::to_string(i + 1));
        // Fatal, because the lines below dereference Member() results without a test and rely on
        // these keys being there.
        ASSERT_EQ(Keys(v), frameKeys);
        // Frames are numbered from 1 without gaps, so the line at index 0 carries frame 1.
        EXPECT_EQ(v.Member("frame")->Int(), static_cast<long long>(i + 1));
        for (const auto& r : v.Member("rng")->items) {
            // The same range, 0 to 32767, that the rolls command accepts in a script.
            EXPECT_TRUE(r.kind == json::Value::Number && r.number >= 0 && r.number <= 32767);
        }
        for (const auto& s : v.Member("sounds")->items) {
            ASSERT_EQ(s.items.size(), 2u);
            EXPECT_TRUE(s.items[1].text == "loop" || s.items[1].text == "wait") << s.items[1].text;
        }
        const auto& draws = v.Member("draws")->items;
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws[0].items[0].text, "board") << "every frame starts with the board";
        for (const auto& d : draws) {
            const std::string& kind = d.items[0].text;
            // The sizes count the kind's own name as an item: a cell is its name and seven more, a
            // sprite its name and four more. An unknown kind gets 0, which cannot match because
            // item 0 has just been read, so a new kind of draw fails until it is added here.
            size_t size = kind == "board" ? 1 : kind == "cell" ? 8 : kind == "sprite" ? 5 : 0;
            EXPECT_EQ(d.items.size(), size) << kind;
        }
        const json::Value& state = *v.Member("state");
        EXPECT_EQ(Keys(state), (std::vector<std::string>{"game", "players", "dice", "duel", "characterSelect",
                                                         "helpScreen"}));
        EXPECT_EQ(Keys(*state.Member("game")),
                  (std::vector<std::string>{"playerCount", "currentPlayer", "selecting", "picks", "windowed",
                                            "helpOpen", "skipNextFocus"}));
        // Fixed lengths, whatever the number of players in the game: the trace lists four players,
        // and each one's arrays below keep their full size even when little in them is in use.
        ASSERT_EQ(state.Member("players")->items.size(), 4u);
        for (const auto& p : state.Member("players")->items) {
            EXPECT_EQ(Keys(p), (std::vector<std::string>{"slot",
                                                         "character",
                                                         "form",
                                                         "coins",
                                                         "items",
                                                         "trophies",
                                                         "shielded",
                                                         "warpMode",
                                                         "extraTurn",
                                                         "hasWon",
                                                         "x",
                                                         "y",
                                                         "square",
                                                         "walkFrame",
                                                         "targetSquare",
                                                         "destinations",
                                                         "chosenDestination",
                                                         "itemMenu",
                                                         "itemCursor",
                                                         "animTick",
                                                         "blinkTick",
                                                         "freeMove",
                                                         "hopTimer"}));
            EXPECT_EQ(p.Member("items")->items.size(), 10u);
            EXPECT_EQ(p.Member("trophies")->items.size(), 8u);
            EXPECT_EQ(p.Member("destinations")->items.size(), 13u);
            EXPECT_EQ(p.Member("itemMenu")->items.size(), 10u);
        }
        EXPECT_EQ(state.Member("dice")->Member("values")->items.size(), 3u);
    }
    const json::Value& end = t.values.back();
    std::vector<std::string> endKeys = {"end", "frames", "sounds", "boxes", "rng", "run"};
    // A failed start adds one more key directly after "end", hence begin() + 1. The pointer is
    // tested first since the last line may not be an end line at all; the key comparison below
    // then reports that.
    if (end.Member("end") && end.Member("end")->text == "init-failed")
        endKeys.insert(endKeys.begin() + 1, "errorText");
    EXPECT_EQ(Keys(end), endKeys);
    // The driver's own count must equal the number of parsed lines before the end line.
    EXPECT_EQ(end.Member("frames")->Int(), static_cast<long long>(frames));
}

// One #expect line taken apart. The value stays as raw JSON text until the check runs, and line is
// the line number in the script, for the failure message.
struct Expectation {
    int line;
    std::string selector, path, op, value;
};

struct Directives {
    harness::SessionOptions options;
    std::vector<Expectation> expectations;
};

// A second pass over the text that the script parser also reads; the parser sees these lines as
// comments. A directive must be the first word of its line and have no blank after the #. Lines
// starting with anything else are skipped.
Directives ReadDirectives(const std::string& text) {
    Directives d;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string head;
        words >> head;
        if (head == "#seed") {
            words >> d.options.seed;
            // Set apart from the seed itself, so "#seed 0" also counts as a given seed.
            d.options.seeded = true;
        } else if (head == "#option") {
            std::string option;
            words >> option;
            if (option == "no-audio")
                d.options.audio = false;
            else
                ADD_FAILURE() << "line " << number << ": unknown option " << option;
        } else if (head == "#expect") {
            Expectation e;
            e.line = number;
            words >> e.selector >> e.path >> e.op;
            // The value is the whole rest of the line, so it may hold blanks, as in [1, 2]. For an
            // op without a value it is simply empty, and the erase below leaves it so.
            std::getline(words, e.value);
            e.value.erase(0, e.value.find_first_not_of(' '));
            d.expectations.push_back(e);
        }
    }
    return d;
}

// A null actual means the path was not found. Only "absent" holds then; every other op is false,
// even "!=", so a mistyped path cannot pass as being different.
bool Holds(const json::Value* actual, const std::string& op, const json::Value& wanted) {
    if (op == "absent")
        return actual == nullptr;
    if (!actual)
        return false;
    if (op == "==")
        return *actual == wanted;
    if (op == "!=")
        return !(*actual == wanted);
    if (op == "has" || op == "lacks") {
        bool found = std::find(actual->items.begin(), actual->items.end(), wanted) != actual->items.end();
        // Both ops need an array: on any other kind "lacks" fails just as "has" does.
        return actual->kind == json::Value::Array && found == (op == "has");
    }
    if (actual->kind != json::Value::Number || wanted.kind != json::Value::Number)
        return false;
    if (op == "<")
        return actual->number < wanted.number;
    if (op == "<=")
        return actual->number <= wanted.number;
    if (op == ">")
        return actual->number > wanted.number;
    if (op == ">=")
        return actual->number >= wanted.number;
    // An op that is not known never holds, so a misspelt one fails its expectation.
    return false;
}

std::string Show(const json::Value* v) {
    if (!v)
        return "(absent)";
    switch (v->kind) {
        case json::Value::Number:
            return std::to_string(v->Int());
        case json::Value::String:
            return '"' + v->text + '"';
        case json::Value::Array: {
            std::string out = "[";
            // At most 16 items are printed, to keep failure messages short; an array of 20 shows
            // the first 16 and then "...".
            for (size_t i = 0; i < v->items.size() && i < 16; ++i)
                out += (i ? ", " : "") + Show(&v->items[i]);
            return out + (v->items.size() > 16 ? ", ...]" : "]");
        }
        default:
            return "(value)";
    }
}

// The selector picks the lines, the path a value within each, and Holds decides. A fatal assertion
// here ends this expectation only, and the caller goes on with the next.
void CheckExpectation(const Traced& t, const Expectation& e) {
    SCOPED_TRACE("#expect on line " + std::to_string(e.line) + ": " + e.selector + " " + e.path + " " + e.op +
                 " " + e.value);
    json::Value wanted;
    std::string bad;
    if (e.op != "absent") {
        ASSERT_TRUE(json::Parse(e.value, &wanted, &bad)) << bad;
    }
    const size_t frames = t.values.size() - 1;
    // Declared outside the lambda so that it outlives each call, as the pointer Find returns is
    // still used after the lambda has finished.
    json::Value scratch;
    auto at = [&](const json::Value& root) {
        return json::Find(root, e.path == "." ? "" : e.path, &scratch);
    };

    if (e.selector == "trace") {
        // The path starts from an array of all lines, so one expectation can reach across frames.
        // Element 0 is frame 1 and the end line is the last element.
        json::Value all;
        all.kind = json::Value::Array;
        all.items = t.values;
        const json::Value* v = at(all);
        EXPECT_TRUE(Holds(v, e.op, wanted)) << "got " << Show(v);
    } else if (e.selector == "end" || e.selector == "last" || e.selector.rfind("frame:", 0) == 0) {
        size_t index = frames;  // end
        if (e.selector == "last") {
            ASSERT_GT(frames, 0u) << "no frame was drawn";
            index = frames - 1;
        } else if (e.selector != "end") {
            // Skips the six characters of "frame:". Scripts count frames from 1, so frame:3 reads
            // the value at index 2.
            size_t n = std::stoul(e.selector.substr(6));
            ASSERT_TRUE(n >= 1 && n <= frames) << "the trace has " << frames << " frames";
            index = n - 1;
        }
        const json::Value* v = at(t.values[index]);
        EXPECT_TRUE(Holds(v, e.op, wanted)) << "got " << Show(v);
    } else if (e.selector == "every" || e.selector == "some") {
        ASSERT_GT(frames, 0u) << "no frame was drawn";
        // firstBroken is a frame number counted from 1, which leaves 0 to mean that none has
        // broken yet.
        size_t holding = 0, firstBroken = 0;
        for (size_t i = 0; i < frames; ++i) {
            if (Holds(at(t.values[i]), e.op, wanted)) {
                ++holding;
            } else if (firstBroken == 0) {
                firstBroken = i + 1;
            }
        }
        if (e.selector == "every") {
            // googletest evaluates the streamed message only when the check fails, and then at
            // least one frame is broken. So firstBroken - 1 is not computed while firstBroken is
            // still 0.
            EXPECT_EQ(holding, frames)
                << "broken first on frame " << firstBroken << ": got " << Show(at(t.values[firstBroken - 1]));
        } else {
            EXPECT_GT(holding, 0u) << "on no frame";
        }
    } else {
        ADD_FAILURE() << "unknown selector " << e.selector;
    }
}

std::vector<std::string> ReplayFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(TW_REPLAY_DIR)) {
        if (entry.path().extension() == ".txt")
            names.push_back(entry.path().stem().string());
    }
    // The directory iterator gives no fixed order; sorting keeps the order of the tests the same
    // everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

// The parameter is a script's file name without its extension, from which the test builds both the
// .txt and the .trace path.
class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, KeepsTheFormatAndItsProperties) {
    const fs::path dir = TW_REPLAY_DIR;
    const std::string text = ReadText(dir / (GetParam() + ".txt"));
    Directives d = ReadDirectives(text);
    Traced t = Trace(text, d.options);
    EXPECT_TRUE(t.result.errors.empty()) << t.result.errors.front();
    CheckContract(t);
    for (const Expectation& e : d.expectations) CheckExpectation(t, e);

    const fs::path expected = dir / (GetParam() + ".trace");
    if (fs::exists(expected)) {
        std::istringstream in(ReadText(expected));
        std::string line;
        size_t n = 0;
        while (std::getline(in, line)) {
            // Checked before t.lines[n] is read, as the kept trace may have more lines than the
            // run gave. The reverse case is caught after the loop.
            ASSERT_LT(n, t.lines.size()) << "the trace ends before line " << n + 1 << " of " << expected;
            ASSERT_EQ(t.lines[n], line) << "line " << n + 1 << " differs from " << expected;
            ++n;
        }
        EXPECT_EQ(n, t.lines.size()) << "the trace is longer than " << expected;
    } else {
        // Without this, a script with neither kind of expectation would be tested for its shape
        // alone.
        EXPECT_FALSE(d.expectations.empty()) << "a kept replay needs #expect lines or an expected trace";
    }
}

// The file name becomes part of the test name. googletest allows only letters, digits and
// underscores there, so a script's name must keep to those.
INSTANTIATE_TEST_SUITE_P(Kept, Replay, ::testing::ValuesIn(ReplayFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
