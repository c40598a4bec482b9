// The journal file: cut at any byte or with any bit flipped it is read up to
// its last good record and says so; every file that is not a journal of this
// build is refused with one line; the writer never writes through a link,
// keeps only so many games, and a disk that fills gives one warning.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "journal/game_journal.h"
#include "journal/journal.h"
#include "journal/program_journal.h"
#include "journal/state_folder.h"
#include "journal/writer.h"
#include "tools/harness/replay.h"

namespace {

struct TempFolder {
    std::string path;
    TempFolder() {
        char name[] = "/tmp/tumblewick-journal-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

std::vector<uint8_t> Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
void Spill(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A journal the writer wrote: keys on many frames, turns, the frame count.
struct Written {
    TempFolder folder;
    std::string path;
    std::vector<uint8_t> bytes;
    std::vector<size_t> ends;        // where each record ends
    std::vector<size_t> keysBefore;  // keys in the records before each end
    size_t keys = 0;

    Written() {
        journal::Writer w;
        journal::Header h;
        h.seed = 99;
        h.build = journal::ThisBuild();
        std::string error;
        EXPECT_TRUE(w.Create(folder.path, h, &error)) << error;
        path = w.Path();
        ends.push_back(journal::kHeaderSize);
        keysBefore.push_back(0);
        for (uint32_t frame = 1; frame < 400; frame += 7) {
            const uint8_t pressed[2] = {0x20, static_cast<uint8_t>(frame)};
            w.Keys(frame, pressed, frame % 3 == 0 ? 2 : 1, false);
            keys += frame % 3 == 0 ? 2 : 1;
            ends.push_back(w.Bytes());
            keysBefore.push_back(keys);
            if (frame % 5 == 0) {
                journal::TurnSummary t;
                t.frame = frame;
                t.turns = static_cast<uint16_t>(frame / 5);
                t.players = 2;
                w.Turn(t);
                ends.push_back(w.Bytes());
                keysBefore.push_back(keys);
            }
            w.Frames(frame + 3);
        }
        w.Close();
        bytes = Slurp(path);
    }
};

journal::ReadResult ParseAs(const std::vector<uint8_t>& bytes, journal::Contents* c, std::string* error) {
    const journal::Build build = journal::ThisBuild();
    return journal::Parse(bytes.data(), bytes.size(), &build, c, error);
}

TEST(JournalFile, ReadsWhatTheWriterWrote) {
    Written w;
    journal::Contents c;
    std::string error;
    ASSERT_TRUE(journal::ReadFile(w.path, &c, &error)) << error;
    EXPECT_FALSE(c.damaged) << c.damage;
    EXPECT_EQ(c.header.seed, 99u);
    EXPECT_EQ(c.keys.size(), w.keys);
    EXPECT_EQ(c.frames, 393u + 3);  // the count the last frame left in the header
    EXPECT_EQ(c.goodBytes, w.bytes.size());
    EXPECT_EQ(c.lastTurn.players, 2);
}

// Cut at every byte: the header alone is refused, anything longer reads the
// whole records before the cut, no more, and says it was damaged unless the
// cut fell between two records.
TEST(JournalFile, CutAtAnyByteReadsUpToTheLastWholeRecord) {
    Written w;
    for (size_t cut = 0; cut < w.bytes.size(); ++cut) {
        std::vector<uint8_t> part(w.bytes.begin(), w.bytes.begin() + static_cast<long>(cut));
        journal::Contents c;
        std::string error;
        journal::ReadResult r = ParseAs(part, &c, &error);
        if (cut < journal::kHeaderSize) {
            ASSERT_EQ(r, journal::ReadResult::NotJournal) << cut;
            ASSERT_FALSE(error.empty());
            continue;
        }
        ASSERT_EQ(r, journal::ReadResult::Ok) << cut;
        size_t whole = 0;
        while (whole + 1 < w.ends.size() && w.ends[whole + 1] <= cut) ++whole;
        ASSERT_EQ(c.goodBytes, w.ends[whole]) << cut;
        ASSERT_EQ(c.keys.size(), w.keysBefore[whole]) << cut;
        ASSERT_EQ(c.damaged, cut != w.ends[whole]) << cut;
        if (c.damaged) {
            ASSERT_NE(c.damage.find("cut short"), std::string::npos) << c.damage;
        }
    }
}

// One bit flipped anywhere: the header refuses the file, the frame count is
// not believed, or the records stop before the flipped one; never a key
// read that was not written.
TEST(JournalFile, AFlippedBitIsNeverReadAsGood) {
    Written w;
    std::mt19937 random(5);
    for (int n = 0; n < 3000; ++n) {
        std::vector<uint8_t> bytes = w.bytes;
        const size_t at = random() % bytes.size();
        bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        journal::Contents c;
        std::string error;
        journal::ReadResult r = ParseAs(bytes, &c, &error);
        if (at < journal::kHeaderSize && (at < journal::kFramesSlot || at >= journal::kFramesSlot + 8)) {
            ASSERT_NE(r, journal::ReadResult::Ok) << "flip at " << at;
            ASSERT_FALSE(error.empty());
            continue;
        }
        ASSERT_EQ(r, journal::ReadResult::Ok) << "flip at " << at;
        ASSERT_TRUE(c.damaged) << "flip at " << at;
        if (at < journal::kHeaderSize) {
            ASSERT_EQ(c.keys.size(), w.keys);  // the count alone was hit
            ASSERT_LE(c.frames, 400u);
            continue;
        }
        size_t record = 0;
        while (w.ends[record + 1] <= at) ++record;
        ASSERT_EQ(c.goodBytes, w.ends[record]) << "flip at " << at;
        ASSERT_EQ(c.keys.size(), w.keysBefore[record]) << "flip at " << at;
    }
}

// The display a game was left in is the last one kept; a journal of the
// format before, which had no such record, still reads, with none, and a
// display record in it is damage, as anything that format never held.
TEST(JournalFile, KeepsTheDisplayAndReadsTheFormatBefore) {
    TempFolder t;
    journal::Header h;
    h.seed = 5;
    h.build = journal::ThisBuild();
    auto file = [&](uint32_t version, bool display) {
        std::vector<uint8_t> out = journal::EncodeHeader(h);
        out[8] = static_cast<uint8_t>(version);
        const uint32_t crc = journal::Crc32(0, out.data(), journal::kFramesSlot);
        for (int i = 0; i < 4; ++i) out[56 + i] = static_cast<uint8_t>(crc >> (8 * i));
        uint32_t chain = journal::HeaderChain(out);
        const uint8_t keys[5] = {3, 0, 0, 0, 0x20}, later[5] = {9, 0, 0, 0, 0x20};
        journal::EncodeRecord(journal::kKeys, keys, sizeof keys, &chain, &out);
        const uint8_t modes[3] = {1, 0, 1};
        for (uint8_t i = 0; display && i < 3; ++i) {
            const uint8_t shown[5] = {static_cast<uint8_t>(4 + i), 0, 0, 0, modes[i]};
            journal::EncodeRecord(journal::kDisplay, shown, sizeof shown, &chain, &out);
        }
        journal::EncodeRecord(journal::kKeys, later, sizeof later, &chain, &out);
        return out;
    };
    struct Case {
        uint32_t version;
        bool display;
        bool damaged;
        int windowed;
        size_t keys;
    } cases[] = {
        {journal::kFormatVersion, true, false, 1, 2},
        {journal::kFormatVersion, false, false, -1, 2},
        {1, false, false, -1, 2},
        {1, true, true, -1, 1},
    };
    for (const Case& c : cases) {
        const std::string path = t.path + "/v" + std::to_string(c.version) + (c.display ? "d" : "");
        Spill(path, file(c.version, c.display));
        journal::Contents contents;
        std::string error;
        ASSERT_TRUE(journal::ReadFile(path, &contents, &error)) << path << ": " << error;
        EXPECT_EQ(contents.damaged, c.damaged) << path << ": " << contents.damage;
        EXPECT_EQ(contents.windowed, c.windowed) << path;
        EXPECT_EQ(contents.keys.size(), c.keys) << path;
    }
}

// A network host's room reads back as written: where it is, the relay's
// key, each machine's proof and the events of every frame; records of a
// format that had no room are damage in a journal of that format.
TEST(JournalFile, KeepsAHostsRoom) {
    TempFolder t;
    journal::Header h;
    h.flags = journal::kNetwork | journal::kHost;
    h.build = journal::ThisBuild();
    std::string error;
    journal::Writer w;
    ASSERT_TRUE(w.Create(t.path, h, &error)) << error;
    w.Room("K3JX7Q", 24642, 0x0123456789abcdefull, "relay.example:24680");
    const journal::RoomEvent events[] = {{0, 2, 1, 0}, {0, 1, 1, 0x20}, {0, 1, 0, 0x27}};
    w.Events(0, 5, events, 1);
    w.Secret(2, 1, 0xfeedull);
    w.Events(3, 9, events + 1, 2);
    const std::string path = w.Path();
    w.Close();
    journal::Contents c;
    ASSERT_TRUE(journal::ReadFile(path, &c, &error)) << error;
    EXPECT_FALSE(c.damaged) << c.damage;
    ASSERT_TRUE(c.room.kept);
    EXPECT_EQ(c.room.code, "K3JX7Q");
    EXPECT_EQ(c.room.port, 24642);
    EXPECT_EQ(c.room.relayKey, 0x0123456789abcdefull);
    EXPECT_EQ(c.room.relay, "relay.example:24680");
    EXPECT_EQ(c.room.proofs[1], 0xfeedull);
    ASSERT_EQ(c.room.events.size(), 3u);
    const uint32_t frames[] = {5, 9, 9};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c.room.events[i].frame, frames[i]) << i;
        EXPECT_EQ(c.room.events[i].kind, events[i].kind) << i;
        EXPECT_EQ(c.room.events[i].machine, events[i].machine) << i;
        EXPECT_EQ(c.room.events[i].key, events[i].key) << i;
    }

    // The same records in a journal of format 2: read up to them, no further.
    std::vector<uint8_t> bytes = Slurp(path), older = journal::EncodeHeader(h);
    older[8] = 2;
    const uint32_t crc = journal::Crc32(0, older.data(), journal::kFramesSlot);
    for (int i = 0; i < 4; ++i) older[56 + i] = static_cast<uint8_t>(crc >> (8 * i));
    uint32_t chain = journal::HeaderChain(older);
    for (size_t at = journal::kHeaderSize; at + 6 <= bytes.size();) {
        const size_t length = bytes[at + 1];
        journal::EncodeRecord(bytes[at], bytes.data() + at + 2, length, &chain, &older);
        at += 6 + length;
    }
    Spill(t.path + "/older", older);
    ASSERT_TRUE(journal::ReadFile(t.path + "/older", &c, &error)) << error;
    EXPECT_TRUE(c.damaged);
    EXPECT_FALSE(c.room.kept);
}

// Each file that is not a journal of this build: refused, one line saying why.
TEST(JournalFile, RefusesWhatIsNotAJournalOfThisBuild) {
    Written w;
    TempFolder t;
    auto make = [&](const std::string& name, std::vector<uint8_t> bytes) {
        Spill(t.path + "/" + name, bytes);
        return t.path + "/" + name;
    };
    std::vector<uint8_t> otherVersion = w.bytes;
    otherVersion[8] = 7;
    std::vector<uint8_t> otherBuild = w.bytes;
    journal::Header h;
    h.build = journal::ThisBuild();
    h.build.fingerprint ^= 1;
    std::vector<uint8_t> head = journal::EncodeHeader(h);
    std::copy(head.begin(), head.end(), otherBuild.begin());
    std::vector<uint8_t> otherGame = w.bytes;
    h = journal::Header();
    h.build = journal::ThisBuild();
    h.build.version = "0.9";
    head = journal::EncodeHeader(h);
    std::copy(head.begin(), head.end(), otherGame.begin());
    std::vector<uint8_t> text(200, 'a');
    mkdir((t.path + "/folder").c_str(), 0700);
    symlink(w.path.c_str(), (t.path + "/link").c_str());
    mkfifo((t.path + "/fifo").c_str(), 0600);

    struct Case {
        std::string path;
        const char* says;
    } cases[] = {
        {t.path + "/missing", "No such file"},
        {t.path + "/folder", "a folder"},
        {t.path + "/link", "symbolic link"},
        {t.path + "/fifo", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {make("empty", {}), "not a journal"},
        {make("text", text), "not a journal"},
        {make("header-cut", std::vector<uint8_t>(w.bytes.begin(), w.bytes.begin() + 40)),
         "cut off inside its header"},
        {make("version", otherVersion), "journal format 7"},
        {make("build", otherBuild), "another build"},
        {make("game", otherGame), "version 0.9"},
    };
    for (const Case& c : cases) {
        journal::Contents contents;
        std::string error;
        EXPECT_FALSE(journal::ReadFile(c.path, &contents, &error)) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(StateFolder, NeverWritesThroughALinkOrOverAFile) {
    TempFolder t;
    const std::string victim = t.path + "/victim.txt";
    Spill(victim, {'k', 'e', 'e', 'p'});
    symlink(victim.c_str(), (t.path + "/planted").c_str());
    std::string error;
    EXPECT_LT(journal::CreateNew(t.path + "/planted", &error), 0);
    EXPECT_NE(error.find("File exists"), std::string::npos) << error;
    EXPECT_LT(journal::CreateNew(victim, &error), 0);
    EXPECT_EQ(Slurp(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));

    // A state folder that cannot be: one line, nothing made.
    EXPECT_FALSE(journal::EnsureFolder(victim + "/tumblewick", &error));
    EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

TEST(StateFolder, KeepsOnlyTheNewestOfAKind) {
    TempFolder t;
    for (int i = 0; i < 6; ++i) {
        const std::string path = t.path + "/game-" + std::to_string(i) + ".journal";
        Spill(path, {1});
        struct timespec times[2] = {{1000 + i, 0}, {1000 + i, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    Spill(t.path + "/other.txt", {1});
    journal::KeepNewest(t.path, "game-", ".journal", 3, "game-0.journal");
    std::vector<std::string> left;
    for (const char* name : {"game-0", "game-1", "game-2", "game-3", "game-4", "game-5"})
        if (access((t.path + "/" + name + ".journal").c_str(), F_OK) == 0)
            left.push_back(name);
    EXPECT_EQ(left, (std::vector<std::string>{"game-0", "game-4", "game-5"}));
    EXPECT_EQ(access((t.path + "/other.txt").c_str(), F_OK), 0);
}

// The disk fills in the middle of a game: one warning, the game plays on to
// its end, and no half journal is left to mislead a later --resume.
TEST(GameJournal, AFullDiskWarnsOnceAndTheGamePlaysOn) {
    TempFolder t;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {300, 300};  // the header and a few records
        setrlimit(RLIMIT_FSIZE, &limit);
        static int warnings = 0;
        static std::string said;
        journal::GameJournal game;
        game.say = [](const std::string& line) {
            ++warnings;
            said = line;
        };
        if (!game.Begin(t.path, 5, 0))
            _exit(10);
        harness::Script script;
        std::string error;
        std::string text = "key 0x20\nframe 4\nkey 0x20\nframe 20\n";
        for (int i = 0; i < 60; ++i) text += "key 0x20\nframe 40\n";
        text += "key 0x1b\n";
        harness::ParseScript(text, &script, &error);
        harness::SessionOptions options;
        options.seeded = true;
        options.seed = 5;
        options.composition = false;
        int frames = 0;
        harness::RunReplay(script, options, [&](const std::string&) { ++frames; });
        game.End();
        if (warnings != 1 || said.find("will not be kept") == std::string::npos)
            _exit(11);
        if (frames < 60 * 40 || !journal::ListJournals(t.path).empty())
            _exit(12);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no start, 11: not one warning, 12: not played on or file left";
}

}  // namespace
