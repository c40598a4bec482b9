// The simulator and the fuzz runner as programs: every bad argument and every
// failure exits non-zero with one line that says what is wrong, and no
// failure passes for a success.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

// The process id in the name keeps test processes running at the same time out of each other's
// files. Repeated calls in one process give the same folder, since creating one that exists
// changes nothing, so a file the program writes there can be read back later.
fs::path WorkDir() {
    fs::path dir = fs::temp_directory_path() / ("tw_tools_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Runs `program arguments` (shell words) in the work folder.
Outcome Launch(const char* program, const std::string& arguments) {
    // Quotes keep a program path with spaces one word. The arguments stay bare so that the shell
    // splits them, and a path inside them needs its own quotes.
    return program_run::RunIn(WorkDir(), "'" + std::string(program) + "' " + arguments, "/dev/null");
}

// One failing command line: the exact exit status and a piece of text that standard error must
// contain, not the whole line.
struct BadRun {
    std::string arguments;
    int status;
    const char* stderrHas;
};

// Uses EXPECT throughout, so one wrong case does not hide those after it.
void ExpectOneLineFailures(const char* program, const std::vector<BadRun>& cases) {
    for (const auto& c : cases) {
        // The trace is cut too, because one table entry carries an argument of over 5000
        // characters.
        SCOPED_TRACE(c.arguments.substr(0, 60));
        Outcome o = Launch(program, c.arguments);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.stderrHas), std::string::npos) << o.err;
        EXPECT_EQ(Lines(o.err), 1) << o.err;
        EXPECT_LT(o.err.size(), 300u) << "what an error echoes is cut short";
    }
}

TEST(SimulatorProgram, BadNumbersAndFilesExitTwoNamingTheOptionAndRange) {
    // Keeps a run short should a bad value be let through. It comes after the bad option, so in
    // "--players 5 --games 1 --players 1" the later good value must not hide the earlier bad one.
    // The "--games 0" case goes without it because it would set --games again.
    const std::string quick = " --games 1 --players 1 --quiet";
    // Status 2 means the arguments or files were refused, status 1 that games ran but did not
    // finish. Hex goes through the same range check as decimal: 0x5 is refused just as 5 is. Game
    // numbers start at 0, so --games 1 leaves only game 0 to write down.
    ExpectOneLineFailures(
        TW_SIM_EXE,
        {
            {"--players 5" + quick, 2, "--players takes a number 0..4 (decimal or 0x-hex), got '5'"},
            {"--players 9" + quick, 2, "--players takes a number 0..4"},
            {"--players 0x5" + quick, 2, "--players takes a number 0..4"},
            {"--players 0xF" + quick, 2, "--players takes a number 0..4"},
            {"--players 44" + quick, 2, "--players takes a number 0..4"},
            {"--jobs 0" + quick, 2, "--jobs takes a number 1..256"},
            {"--jobs 257" + quick, 2, "--jobs takes a number 1..256"},
            {"--max-frames 0" + quick, 2, "--max-frames takes a number 1..1099511627776"},
            {"--games 0", 2, "--games takes a number 1..1099511627776"},
            {"--seed -1" + quick, 2, "--seed takes a number 0..18446744073709551615"},
            {"--games", 2, "--games needs a number"},
            {"--script-game 0", 2, "--script-game 0 needs a file"},
            {"--script-game 0 --quiet", 2, "--script-game 0 needs a file"},
            {"--script-game 1 g.txt" + quick, 2, "--script-game takes a game 0..0 of --games 1, got 1"},
            {"--script-game 0 no/such/dir/g.txt" + quick, 2, "cannot write --script-game file"},
            {"--failure-script no/such/dir/f.txt" + quick, 2, "cannot write --failure-script file"},
            {"--failure-script", 2, "--failure-script needs a file"},
            {"--colour red", 2, "unknown argument '--colour'"},
            {"--players 1" + std::string(5000, '0'), 2, "got '10000000000000000000000000000000...'"},
            // Games that end unplayed are no success.
            {"--games 2 --players 4 --max-frames 50 --quiet", 1,
             "2 of 2 games reached --max-frames 50 without a winner"},
        });
}

TEST(SimulatorProgram, AGameWrittenDownIsAReplayScript) {
    // Game 1 is the second of the two. The file name is relative and lands in the work folder,
    // where Slurp looks for it.
    Outcome o = Launch(TW_SIM_EXE, "--games 2 --players 1 --seed 3 --script-game 1 game1.txt --quiet");
    ASSERT_EQ(o.status, 0) << o.err;
    std::string script = Slurp(WorkDir() / "game1.txt");
    EXPECT_NE(script.find("# tumblewick-sim --seed 3: game 1"), std::string::npos) << script.substr(0, 200);
    // The newlines on both sides make this match a whole script line, a press of Space.
    EXPECT_NE(script.find("\nkey 0x20\n"), std::string::npos);
    // Short games are accepted when asked for, and the file is still written.
    o = Launch(TW_SIM_EXE,
               "--games 1 --players 4 --max-frames 50 --allow-unfinished --script-game 0 short.txt --quiet");
    // Four players stopped at 50 frames exit with 1 in the test above; --allow-unfinished alone
    // turns that into success.
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(Slurp(WorkDir() / "short.txt").find("50 frames"), std::string::npos);
}

TEST(FuzzRunnerProgram, NoInputsOrBadInputsAreNoSuccess) {
    fs::path empty = WorkDir() / "empty";
    fs::create_directories(empty);
    // An empty folder is an error because a run over no inputs would otherwise look like a pass.
    // /dev/zero has no end, so the reader has to stop by its limit and not wait for end of file.
    // In "--inputs many x" the bad number is reported before the unreadable x.
    ExpectOneLineFailures(TW_FUZZ_RUN_EXE,
                          {
                              {"", 2, "no input given"},
                              {"--inputs 10", 2, "no input given"},
                              {"'" + empty.string() + "'", 2, "holds no inputs"},
                              {"/dev/zero", 2, "'/dev/zero' is longer than 1048576 bytes"},
                              {"no-such-input", 2, "cannot read 'no-such-input'"},
                              {"--inputs", 2, "--inputs needs a number"},
                              {"--inputs many x", 2, "--inputs takes a number 0..1099511627776"},
                              {"--seed 0x", 2, "--seed takes a number"},
                              {"--write-corpus", 2, "--write-corpus needs a folder"},
                              {"--colour", 2, "unknown argument '--colour'"},
                          });
}

}  // namespace
