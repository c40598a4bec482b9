// The settings file: what it reads, what it refuses, how it is written, and
// that a setting never reaches what the game records.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/settings.h"
#include "tools/harness/replay.h"
#include "tools/harness/script.h"

using platform::ComputerPace;
using platform::DisplayStart;
using platform::Settings;

namespace {

// Copies the whole file into a string. A file that cannot be opened gives an empty string, so
// comparing the result with known text also fails when the file is gone.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns a fresh folder under /tmp for the length of one test. A copy would remove the same folder a
// second time, so keep it as a plain local.
struct TempFolder {
    std::string path;
    TempFolder() {
        // mkdtemp writes the unique name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/tw-settings-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// Writes settings to text, parses them back and compares the whole struct. The relay "[::1]:9" has
// colons inside the host, so the port has to be split off after the bracket.
TEST(Settings, EveryFieldSurvivesTheFile) {
    Settings odd;
    odd.volume = 0;
    odd.mute = true;
    odd.display = DisplayStart::Window;
    odd.windowWidth = 1000;
    odd.windowHeight = 700;
    odd.pace = ComputerPace::Instant;
    odd.relay = "relay.example.org:4000";
    Settings fast;
    fast.pace = ComputerPace::Fast;
    fast.relay = "[::1]:9";
    fast.volume = 37;
    for (const Settings& s : {Settings(), odd, fast}) {
        std::vector<std::string> problems;
        EXPECT_EQ(platform::ParseSettings(platform::FormatSettings(s), &problems), s);
        // The streamed part is evaluated only when the check fails, so problems[0] is not touched
        // while the list is empty.
        EXPECT_TRUE(problems.empty()) << problems[0];
    }
}

TEST(Settings, BadValuesKeepTheirDefaultAndAreNamed) {
    struct Case {
        const char* line;
        const char* named;
    };
    // The rows go just past the limits (volume 101 and -1, ports 0 and 65536) and add trailing
    // characters, a number too big for an integer, half a size and an empty host. The second text
    // is searched for inside the problem, so a prefix such as "volume=9999" is enough for the long
    // number. It has no spaces round the equals sign, as the report leaves them out.
    const Case cases[] = {
        {"volume = 101", "volume=101"},
        {"volume = -1", "volume=-1"},
        {"volume = 50%", "volume=50%"},
        {"volume = 99999999999999999999", "volume=9999"},
        {"mute = perhaps", "mute=perhaps"},
        {"display = maximised", "display=maximised"},
        {"window_size = 640", "window_size=640"},
        {"window_size = 10x10", "window_size=10x10"},
        {"window_size = 99999x480", "window_size=99999x480"},
        {"computer_pace = slow", "computer_pace=slow"},
        {"relay = host:0", "relay=host:0"},
        {"relay = host:65536", "relay=host:65536"},
        {"relay = two words", "relay=two words"},
        {"relay = :4000", "relay=:4000"},
        {"colour = blue", "colour: no such setting"},
        {"just words", "not KEY = VALUE"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        // The good line after the bad one is still taken.
        Settings s = platform::ParseSettings(std::string(c.line) + "\ncomputer_pace = fast\n", &problems);
        // Comparing whole structs shows two things at once: the bad line left its field at the
        // default, and the pace line after it was taken.
        Settings expected;
        expected.pace = ComputerPace::Fast;
        EXPECT_EQ(s, expected) << c.line;
        // This must stop the test on failure, because problems[0] is read next.
        ASSERT_EQ(problems.size(), 1u) << c.line;
        EXPECT_NE(problems[0].find(c.named), std::string::npos) << problems[0];
    }
}

TEST(Settings, CommentsBlanksAndSpacesAreAllowed) {
    std::vector<std::string> problems;
    // One text holds both comment signs, an empty line, a section header, leading and trailing
    // spaces and a carriage return before the line feed. The volume must still come out as 40, and
    // "yes" must count as true.
    Settings s =
        platform::ParseSettings("# mine\n\n[tumblewick]\n  volume=40  \r\n; old\nmute=yes\n", &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(s.volume, 40);
    EXPECT_TRUE(s.mute);
}

TEST(Settings, ABadFileIsOneWarningLineAndDefaults) {
    TempFolder folder;
    const std::string path = folder.path + "/settings.ini";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << "volume = 400\nmute = sometimes\nrelay = ok.example:1\n";
    testing::internal::CaptureStderr();
    Settings s = platform::LoadSettings(path);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.volume, 100);
    EXPECT_FALSE(s.mute);
    EXPECT_EQ(s.relay, "ok.example:1");
    // Two values are bad but one line feed is expected: the loader gathers its problems into a
    // single warning.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("volume=400"), std::string::npos) << said;
    EXPECT_NE(said.find("mute=sometimes"), std::string::npos) << said;

    // Missing is quiet; a folder or an endless file is refused in one line.
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::LoadSettings(folder.path + "/none.ini"), Settings());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // /dev/zero never reaches an end, so a loader that read until end of file would hang here
    // instead of failing.
    for (const std::string& odd : {folder.path, std::string("/dev/zero")}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::LoadSettings(odd), Settings());
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// The steps build on one another: an unchanged setting writes nothing, the first change creates
// the file, and the next change meets a link in its place.
TEST(Settings, WrittenOnlyWhenChangedAndNeverThroughALink) {
    TempFolder folder;
    const std::string path = folder.path + "/deeper/tumblewick/settings.ini";
    // Neither "deeper" nor "tumblewick" exists yet, so the first real write has to create both
    // folders.
    platform::UseSettingsFile(path);
    platform::ChangeSettings(platform::CurrentSettings());
    struct stat info;
    EXPECT_NE(stat(path.c_str(), &info), 0) << "nothing changed, nothing written";

    Settings quiet = platform::CurrentSettings();
    quiet.mute = true;
    platform::ChangeSettings(quiet);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(platform::LoadSettings(path), quiet);

    // A link put where the file was is replaced; what it pointed at is untouched.
    const std::string target = folder.path + "/elsewhere";
    std::ofstream(target) << "precious\n";
    // symlink fails when the name is already taken, so the real file has to go first.
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    // The volume has to differ from the current one, otherwise nothing would be written and the
    // link would stay.
    quiet.volume = 12;
    platform::ChangeSettings(quiet);
    EXPECT_EQ(ReadAll(target), "precious\n");
    // lstat looks at the name itself, where stat would follow a link and report the regular file
    // behind it.
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(platform::LoadSettings(path).volume, 12);
    // No temporary file left beside it.
    EXPECT_EQ(std::system(("test $(ls -A '" + folder.path + "/deeper/tumblewick' | wc -l) -eq 1").c_str()),
              0);
    // The current settings belong to the whole process, so without this later tests would start
    // muted and at volume 12.
    platform::SetSettingsForTest(Settings());
}

TEST(Settings, AFailedWriteSaysSoOnceAndKeepsTheSetting) {
    TempFolder folder;
    const std::string blocker = folder.path + "/file";
    std::ofstream(blocker) << "x";
    platform::UseSettingsFile(blocker + "/tumblewick/settings.ini");  // under a file: cannot be made
    Settings s = platform::CurrentSettings();
    testing::internal::CaptureStderr();
    // Three different volumes make each call a real change with its own failed write, yet the
    // warning may appear once. The last value, 30, must still be the current one.
    for (int volume : {10, 20, 30}) {
        s.volume = volume;
        platform::ChangeSettings(s);
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(platform::CurrentSettings().volume, 30);
    platform::SetSettingsForTest(Settings());
}

TEST(Settings, PathFollowsTheXdgFolder) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate the pointer getenv returned. Afterwards the
    // pointer serves only to tell an unset variable from an empty one.
    std::string keep = savedConfig ? savedConfig : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(platform::SettingsPath(), "/cfg/tumblewick/settings.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(platform::SettingsPath(), "/home/p/.config/tumblewick/settings.ini");
    if (savedConfig)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// The kept game of a person against three computers, played at every pace
// and muted: the trace is the same line for line; only the clock runs faster.
TEST(Settings, PaceAndMuteLeaveTheTraceAlone) {
    std::string text;
    std::string error;
    ASSERT_TRUE(
        harness::ReadBounded(TW_SOURCE_DIR "/tests/xvfb/computer_players.txt", 1 << 20, &text, &error))
        << error;
    harness::Script script;
    ASSERT_TRUE(harness::ParseScript(text, &script, &error)) << error;
    // remove_if only moves the kept commands to the front; erase then cuts off the tail. The
    // replay runs without its Shot commands.
    script.commands.erase(
        std::remove_if(script.commands.begin(), script.commands.end(),
                       [](const harness::Command& c) { return c.kind == harness::Command::Shot; }),
        script.commands.end());
    harness::SessionOptions options;
    // All four plays use the same seed, so a difference between their traces can come only from
    // the settings.
    options.seeded = true;
    options.seed = 5;
    options.composition = false;

    struct Run {
        std::vector<std::string> lines;
        uint64_t clock;
    };
    // The settings go in before the replay starts, and the clock is read before another play can
    // change it. Comparing clocks relies on each replay counting from the same start.
    auto play = [&](const Settings& s) {
        platform::SetSettingsForTest(s);
        Run run;
        harness::RunReplay(script, options, [&](const std::string& line) { run.lines.push_back(line); });
        run.clock = headless::Milliseconds();
        return run;
    };
    const Run normal = play(Settings());
    // Two empty traces would also be equal, so this makes sure the replay really produced
    // something to compare.
    ASSERT_GT(normal.lines.size(), 100u);
    Settings muted;
    muted.mute = true;
    muted.volume = 0;
    Settings fast;
    fast.pace = ComputerPace::Fast;
    Settings instant;
    instant.pace = ComputerPace::Instant;
    instant.mute = true;
    // The muted run keeps the default pace and must end at exactly the same clock. The other two
    // must end earlier with the same lines.
    for (const Settings& s : {muted, fast, instant}) {
        const Run other = play(s);
        EXPECT_EQ(other.lines, normal.lines);
        if (s.pace == ComputerPace::Normal)
            EXPECT_EQ(other.clock, normal.clock);
        else
            EXPECT_LT(other.clock, normal.clock);
    }
    platform::SetSettingsForTest(Settings());
}

}  // namespace
