// How a box lays its text out and where it goes on the screen, measured in a
// fixed-width font of 7 pixels a character.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/sdl/sdl_box.h"

namespace {

using platform::sdl::PlaceBox;
using platform::sdl::ScreenArea;
using platform::sdl::WrapText;

int Characters(const std::string& text) {
    int count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

int Measure(const std::string& text) {
    return 7 * Characters(text);
}

std::string WithoutTrailingSpaces(const std::string& line) {
    size_t end = line.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

struct WrapCase {
    const char* name;
    std::string text;
    int width;
    std::vector<std::string> lines;  // empty: only the rules below are held
};

void PrintTo(const WrapCase& c, std::ostream* out) {
    *out << c.name;
}

class Wrap : public ::testing::TestWithParam<WrapCase> {};

// Laid end to end (a line feed for each one in the text), the lines are the
// text itself; each shows no wider than the width; a line feed always breaks.
TEST_P(Wrap, KeepsEveryCharacterAndFitsTheWidth) {
    const WrapCase& c = GetParam();
    std::vector<std::string> lines = WrapText(c.text, c.width, &Measure);
    std::string joined, paragraph;
    std::vector<std::string> paragraphs;
    size_t start = 0;
    for (;;) {
        size_t end = c.text.find('\n', start);
        paragraphs.push_back(
            c.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    size_t next = 0;
    for (const std::string& expected : paragraphs) {
        std::string rebuilt;
        while (next < lines.size() && rebuilt.size() < expected.size()) rebuilt += lines[next++];
        if (expected.empty() && next < lines.size() && lines[next].empty())
            ++next;
        EXPECT_EQ(rebuilt, expected);
    }
    EXPECT_EQ(next, lines.size());
    for (const std::string& line : lines) {
        // A single character wider than the line is the one thing that may stick out.
        if (Characters(WithoutTrailingSpaces(line)) > 1) {
            EXPECT_LE(Measure(WithoutTrailingSpaces(line)), c.width) << '"' << line << '"';
        }
    }
    if (!c.lines.empty()) {
        EXPECT_EQ(lines, c.lines);
    }
}

const std::string kDisplayMode = "The required display mode is             not available on this system.";
const std::string kDesync =
    "The machines no longer agree at frame 1234; the game cannot go on. Each machine has written its replay "
    "script and trace: tumblewick-desync-machine2.replay.txt and .trace.txt.";

INSTANTIATE_TEST_SUITE_P(
    Texts, Wrap,
    ::testing::Values(
        WrapCase{"FitsOnOneLine", kDisplayMode, 560, {kDisplayMode}},
        // The thirteen spaces stay where they are, hanging at a line's end.
        WrapCase{"BreaksAfterTheRunOfSpaces",
                 kDisplayMode,
                 7 * 30,
                 {"The required display mode is             ", "not available on this system."}},
        WrapCase{"KeepsTheRunOfSpacesInsideALine",
                 kDisplayMode,
                 7 * 50,
                 {"The required display mode is             not ", "available on this system."}},
        WrapCase{"ALongSentenceOnANarrowScreen", kDesync, 7 * 40, {}},
        WrapCase{"LineFeedsBreakAndEmptyLinesStay",
                 "File: x.cpp\nLine: 60\n\nError",
                 560,
                 {"File: x.cpp", "Line: 60", "", "Error"}},
        WrapCase{"AWordLongerThanALineIsCut",
                 "see tumblewick-desync-machine1.replay.txt now",
                 7 * 10,
                 {"see ", "tumblewick", "-desync-ma", "chine1.rep", "lay.txt ", "now"}},
        WrapCase{"MultiByteCharactersAreNeverSplit", "Couldn\u2019t\u2019create\u2019DirectX", 7 * 4, {}},
        WrapCase{"NarrowerThanOneCharacter", "abc", 3, {"a", "b", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
    const char* name;
    int width, height;
    ScreenArea screen;
    ScreenArea want;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class Place : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Place, FitsAndCentresOnItsScreen) {
    const PlaceCase& c = GetParam();
    ScreenArea got = PlaceBox(c.width, c.height, c.screen);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
    EXPECT_GE(got.x, c.screen.x);
    EXPECT_GE(got.y, c.screen.y);
    EXPECT_LE(got.x + got.width, c.screen.x + c.screen.width);
    EXPECT_LE(got.y + got.height, c.screen.y + c.screen.height);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, Place,
    ::testing::Values(PlaceCase{"SmallOnSmall", 541, 94, {0, 0, 640, 480}, {49, 193, 541, 94}},
                      PlaceCase{"WiderThanTheScreen", 1548, 94, {0, 0, 1024, 768}, {16, 337, 992, 94}},
                      PlaceCase{"TallerThanTheScreen", 300, 900, {0, 0, 640, 480}, {170, 16, 300, 448}},
                      PlaceCase{"OnTheSecondScreen", 400, 100, {1024, 0, 1280, 1024}, {1464, 462, 400, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// On any screen the text runs no wider than leaves the box inside it.
TEST(BoxText, WidthLeavesTheBoxOnTheScreen) {
    for (int width : {320, 640, 1024, 1920}) {
        ScreenArea screen{0, 0, width, 480};
        EXPECT_LE(platform::sdl::TextWidthOn(screen) + 2 * 12, width - 2 * 16) << width;
        EXPECT_GT(platform::sdl::TextWidthOn(screen), 0) << width;
    }
}

}  // namespace
