// The replay driver as a program: its arguments, its exit status, its one
// line on standard error, and standard input as the script.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/program_run.h"

namespace {

namespace fs = std::filesystem;

using program_run::Lines;
using program_run::Outcome;
using program_run::Slurp;

// Runs the driver with `arguments` (shell words), the script text on standard input.
Outcome Drive(const std::string& arguments, const std::string& input = "") {
    fs::path dir = fs::temp_directory_path() / ("tw_driver_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "in") << input;
    return program_run::RunIn(dir, std::string("'") + TW_REPLAY_EXE + "' " + arguments, "in");
}

struct BadCall {
    std::string arguments;
    std::string script;
    const char* stderrHas;  // the part of the one line that matters
};

TEST(ReplayDriver, BadScriptsAndArgumentsExitTwoWithOneLine) {
    const BadCall cases[] = {
        {"-", "frame\nkey 300\n", "line 2: the key code must be a number 0..255"},
        {"-", "frame\nwarp 3\n", "line 2: unknown command 'warp'"},
        {"-", "fail Nothing\n", "line 1: unknown set-up step 'Nothing'"},
        {"--seed", "", "--seed needs a number"},
        {"--seed -5 -", "", "--seed takes a number"},
        {"--seed 4294967296 -", "", "--seed takes a number"},
        {"--frobnicate -", "", "unknown argument '--frobnicate'"},
        {"", "", "missing SCRIPT|-"},
        {"a.txt b.txt", "", "too many operands, from 'b.txt'"},
        {"does-not-exist.txt", "", "cannot read 'does-not-exist.txt'"},
        {".", "", "'.' is a folder, not a file"},
        {"/dev/zero", "", "'/dev/zero' is longer than 16777216 bytes"},
        {"-", std::string(16u << 20, '#') + "x", "standard input is longer than 16777216 bytes"},
        {"-", "frame\nkey 1 #" + std::string(5000, ' ') + "\n", "line 2: longer than 4096 characters"},
        // What an error echoes is cut short, so a huge path is no huge line.
        {std::string(3000, 'p'), "", "cannot read 'pppppppppppppppppppppppppppppppp...'"},
        {"--seed 0x1" + std::string(2000, '0') + " -", "", "got '0x100000000000000000000000000000..."},
    };
    for (const auto& c : cases) {
        Outcome o = Drive(c.arguments, c.script);
        SCOPED_TRACE("arguments '" + c.arguments.substr(0, 40) + "'");
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(c.stderrHas), std::string::npos) << o.err;
        EXPECT_TRUE(o.out.empty()) << "no trace for a script that did not run";
        EXPECT_EQ(Lines(o.err), 1) << o.err;
        EXPECT_LT(o.err.size(), 300u);
    }
}

TEST(ReplayDriver, AScriptFromStandardInputRunsToItsEnd) {
    Outcome o = Drive("--seed 7 -", "frame 3\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.err.empty()) << o.err;
    EXPECT_EQ(Lines(o.out), 4);
    EXPECT_NE(o.out.find("{\"end\": \"script\", \"frames\": 3"), std::string::npos) << o.out;
}

TEST(ReplayDriver, EveryWayTheGameEndsExitsZero) {
    struct Case {
        const char* script;
        const char* end;
    } cases[] = {
        {"key 0x1b\nframe\n", "{\"end\": \"quit\", \"frames\": 0"},
        {"frame 2\nclose\nframe\n", "{\"end\": \"quit\", \"frames\": 2"},
        {"frame\nsyskey 0x73\nframe\n", "{\"end\": \"quit\", \"frames\": 1"},
        {"fail CreateD3DDevice\nframe\n", "{\"end\": \"init-failed\", \"errorText\": \"CreateD3DDevice()\""},
        {"", "{\"end\": \"script\", \"frames\": 0"},
    };
    for (const auto& c : cases) {
        Outcome o = Drive("-", c.script);
        EXPECT_EQ(o.status, 0) << c.script << o.err;
        EXPECT_NE(o.out.find(c.end), std::string::npos) << c.script << "\n" << o.out.substr(0, 300);
    }
}

// The seed decides the generator when no tape is given: the same seed plays
// the same rolls, another seed others.
TEST(ReplayDriver, TheSeedDecidesTheRolls) {
    const std::string script = "key 0x20\nkey 0x20\nframe\nkey 0x20\nframe\n";
    Outcome a = Drive("--seed 11 -", script), b = Drive("--seed 11 -", script),
            c = Drive("--seed 12 -", script);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
    EXPECT_NE(a.out.find("\"rng\": [", a.out.find("\"frame\": 2")), std::string::npos);
}

// A shot is a 24-bit 640 x 480 BMP of the back buffer after the last frame.
TEST(ReplayDriver, ShotWritesTheBackBufferAsABitmap) {
    fs::path dir = fs::temp_directory_path() / ("tw_driver_" + std::to_string(::getpid()));
    Outcome o = Drive("-", "frame 2\nshot board.bmp\n");
    ASSERT_EQ(o.status, 0) << o.err;
    std::string bmp = Slurp(dir / "board.bmp");
    ASSERT_EQ(bmp.size(), 54u + 640u * 480u * 3u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    auto u16 = [&](size_t at) {
        return static_cast<unsigned char>(bmp[at]) | static_cast<unsigned char>(bmp[at + 1]) << 8;
    };
    EXPECT_EQ(u16(18), 640);
    EXPECT_EQ(u16(22), 480);
    EXPECT_EQ(u16(28), 24);
    // The board is drawn: the picture is not one flat colour.
    bool varied = false;
    for (size_t i = 54 + 3; i < bmp.size() && !varied; i += 3) varied = bmp.compare(i, 3, bmp, 54, 3) != 0;
    EXPECT_TRUE(varied);

    Outcome bad = Drive("-", "frame\nshot no/such/dir/x.bmp\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("line 2: cannot write 'no/such/dir/x.bmp'"), std::string::npos) << bad.err;
}

// Garbage of every byte value is a bad line, never a crash.
TEST(ReplayDriver, BinaryGarbageIsABadLineNotACrash) {
    std::string garbage;
    for (int i = 0; i < 512; ++i) garbage += static_cast<char>((i * 37 + 11) & 0xFF);
    Outcome o = Drive("-", garbage);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("line "), std::string::npos) << o.err;
}

}  // namespace
