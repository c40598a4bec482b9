// Replay scripts: what each line means, and the one-line message that names
// the line and what is wrong with it.
#include <gtest/gtest.h>

#include "tools/fuzz/fuzz_input.h"
#include "tools/harness/script.h"

namespace {

using harness::Command;

// Fixes the meaning of replay scripts and of the byte encoding made from them. Number parsing is
// tested alone first, then whole scripts: the commands they yield, the exact message for a bad
// line, the bound on line length, and writing commands back as text. The last tests encode a
// parsed script to bytes, decode it into operations again, and give the decoder an input that ends
// too early. The tables carry their input text into the failure message, so a failing row can be
// found by it.
struct NumberCase {
    const char* text;
    uint64_t max;
    bool ok;
    uint64_t value;
};

TEST(ScriptNumbers, DecimalAndHexWithinTheirRange) {
    const NumberCase cases[] = {
        {"0", 255, true, 0},
        {"255", 255, true, 255},
        {"256", 255, false, 0},
        {"0x1B", 255, true, 27},
        {"0X1b", 255, true, 27},
        {"0xff", 255, true, 255},
        {"0x100", 255, false, 0},
        {"0x", 255, false, 0},
        {"", 255, false, 0},
        {"-1", 255, false, 0},
        {"+1", 255, false, 0},
        {"1e3", 5000, false, 0},
        {"12a", 255, false, 0},
        {"0x1g", 255, false, 0},
        {"007", 255, true, 7},
        {"4294967295", 0xFFFFFFFFu, true, 4294967295u},
        {"4294967296", 0xFFFFFFFFu, false, 0},
        {"99999999999999999999999", ~0ull, false, 0},
        {"18446744073709551615", ~0ull, true, ~0ull},
        // A first digit above the maximum itself: the range check must not wrap.
        {"4", 4, true, 4},
        {"5", 4, false, 0},
        {"9", 4, false, 0},
        {"0x5", 4, false, 0},
        {"0xF", 4, false, 0},
        {"1", 0, false, 0},
        {"0", 0, true, 0},
    };
    for (const auto& c : cases) {
        // No row expects 12345, so a parse that reports success without storing its result is
        // caught. After a refusal the value is not looked at, and the test promises nothing about
        // it.
        uint64_t value = 12345;
        EXPECT_EQ(harness::ParseNumber(c.text, c.max, &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The text mixes what a script file may contain: comments, blank lines, a tab before a command, a
// CRLF ending, and a last line with no newline.
TEST(Script, EveryCommandWithItsArguments) {
    harness::Script s;
    std::string error;
    ASSERT_TRUE(
        harness::ParseScript("# a game\n"
                             "\n"
                             "key 0x20   # roll\n"
                             "\tsyskey 115\r\n"
                             "focus\n"
                             "close\n"
                             "frame\n"
                             "frame 0x10\n"
                             "rolls 0 32767 0x10\n"
                             "shot out/a.bmp\n"
                             "fail CheckDisplayMode\n"
                             "   \n"
                             "key 7#no blank needed before a comment",
                             &s, &error))
        << error;
    // Thirteen lines give ten commands, since the comment, the empty line and the line of blanks
    // yield none. Fatal, because the checks below index up to c[9].
    ASSERT_EQ(s.commands.size(), 10u);
    const auto& c = s.commands;
    using harness::Input;
    EXPECT_EQ(c[0].kind, Command::Play);
    EXPECT_EQ(c[0].input, Input::KeyDown(0x20));
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].input, Input::AltKey(115));
    EXPECT_EQ(c[2].input, Input::FocusGain());
    EXPECT_EQ(c[3].input, Input::CloseBox());
    // A bare "frame" waits one frame; "frame 0x10" on the next line waits 16.
    EXPECT_EQ(c[4].input, Input::Wait(1));
    EXPECT_EQ(c[5].input, Input::Wait(16));
    EXPECT_EQ(c[6].kind, Command::Rolls);
    EXPECT_EQ(c[6].rolls, (std::vector<int>{0, 32767, 16}));
    EXPECT_EQ(c[7].kind, Command::Shot);
    EXPECT_EQ(c[7].file, "out/a.bmp");
    EXPECT_EQ(c[8].kind, Command::Fail);
    EXPECT_EQ(c[8].failPoint, headless::FailPoint::CheckDisplayMode);
    // The # ends the word even with no blank before it, so "7#no" is read as 7.
    EXPECT_EQ(c[9].input, Input::KeyDown(7));
    EXPECT_EQ(c[9].line, 13);
}

// Such scripts are valid and succeed with an empty command list. A carriage return or tab alone on
// a line counts as blank.
TEST(Script, EmptyAndCommentOnlyScriptsHaveNoCommands) {
    for (const char* text : {"", "\n\n", "# nothing\n   # at all", "\r\n\t\r\n"}) {
        harness::Script s;
        std::string error;
        EXPECT_TRUE(harness::ParseScript(text, &s, &error)) << error;
        EXPECT_TRUE(s.commands.empty());
    }
}

struct BadLine {
    const char* text;
    const char* message;
};

TEST(Script, BadLinesAreNamedWithWhatIsWrong) {
    const BadLine cases[] = {
        {"jump 3", "line 1: unknown command 'jump'"},
        {"frame\nKEY 1", "line 2: unknown command 'KEY'"},
        {"key", "line 1: 'key' takes one argument"},
        {"key 1 2", "line 1: 'key' takes one argument"},
        {"key 256", "line 1: the key code must be a number 0..255 (decimal or 0x-hex), got '256'"},
        {"key -1", "line 1: the key code must be a number 0..255 (decimal or 0x-hex), got '-1'"},
        {"syskey 0x1000", "line 1: the key code must be a number 0..255 (decimal or 0x-hex), got '0x1000'"},
        {"focus now", "line 1: 'focus' takes no argument"},
        {"close 1", "line 1: 'close' takes no argument"},
        {"frame 0", "line 1: the frame count must be a number 1..2147483647 (decimal or 0x-hex), got '0'"},
        {"frame 2 3", "line 1: 'frame' takes at most 1 argument"},
        {"frame many",
         "line 1: the frame count must be a number 1..2147483647 (decimal or 0x-hex), got 'many'"},
        {"rolls", "line 1: 'rolls' needs at least one value"},
        {"rolls 1 32768", "line 1: a roll must be a number 0..32767 (decimal or 0x-hex), got '32768'"},
        {"shot", "line 1: 'shot' takes one argument"},
        {"shot a b", "line 1: 'shot' takes one argument"},
        {"fail", "line 1: 'fail' takes one argument"},
        {"fail Present",
         "line 1: unknown set-up step 'Present' (CreateD3DObject, CheckDisplayMode, CreateD3DDevice or "
         "LoadImages)"},
        {"\n\n\nkey\x01 2", "line 4: unknown command 'key\\x01'"},
        {"k\xff", "line 1: unknown command 'k\\xFF'"},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "line 1: unknown command 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...'"},
    };
    for (const auto& c : cases) {
        harness::Script s;
        std::string error;
        EXPECT_FALSE(harness::ParseScript(c.text, &s, &error)) << c.text;
        // The whole message is compared, so any change to its wording in the parser has to be made
        // in the table too.
        EXPECT_EQ(error, c.message) << c.text;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line only";
    }
}

TEST(Script, ALineLongerThanTheBoundIsRefusedWhateverItHolds) {
    // "key 1 #" is 7 characters long, so the padding brings the line to exactly the bound, the
    // longest that is still accepted.
    const std::string fits = "key 1 #" + std::string(harness::kMaxLineLength - 7, ' ');
    harness::Script s;
    std::string error;
    EXPECT_TRUE(harness::ParseScript(fits, &s, &error)) << error;
    for (const std::string& line : {fits + " ", "frame\n" + std::string(1 << 20, '\0')}) {
        EXPECT_FALSE(harness::ParseScript(line, &s, &error));
        EXPECT_NE(error.find("longer than 4096 characters"), std::string::npos) << error;
    }
}

TEST(Script, WithANulByteTheLineIsStillNamed) {
    std::string text = "frame\nkey 1\0x\n";
    // "frame" and its newline take indexes 0 to 5 and "key" 6 to 8, so index 9 is the blank before
    // the argument. With a NUL there the second line no longer reads as "key 1".
    text[9] = '\0';
    harness::Script s;
    std::string error;
    EXPECT_FALSE(harness::ParseScript(text, &s, &error));
    // Only the start of the message is fixed here, not how the NUL is described.
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
}

// A tool writes games down with FormatCommand; the script must read back the same.
TEST(Script, WrittenCommandsReadBackTheSame) {
    // Written the way FormatCommand writes: key codes as two-digit hex, counts and rolls in
    // decimal, and a single frame without its number. An equal but differently spelt text, such as
    // "key 27", would fail the comparison below.
    const char* text =
        "key 0x1B\nsyskey 0x73\nfocus\nclose\nframe\nframe 40\nrolls 1 2 32767\nshot x.bmp\nfail "
        "LoadImages\n";
    harness::Script first, second;
    std::string error;
    ASSERT_TRUE(harness::ParseScript(text, &first, &error)) << error;
    std::string written;
    for (const auto& c : first.commands) written += harness::FormatCommand(c) + "\n";
    EXPECT_EQ(written, text);
    ASSERT_TRUE(harness::ParseScript(written, &second, &error)) << error;
    // The text written has already been found equal to the first, so comparing the number of
    // commands is enough here.
    ASSERT_EQ(second.commands.size(), first.commands.size());
}

// The fuzz encoding of a script plays the same messages, frames and tape.
TEST(FuzzInput, AScriptEncodesToTheSameOperations) {
    harness::Script s;
    std::string error;
    ASSERT_TRUE(
        harness::ParseScript("rolls 1 2 3 4 5 6 7 8 9 32767\nkey 0x1B\nframe 2000\nsyskey 0x73\nfocus\n"
                             "close\nfail CreateD3DDevice\nshot ignored.bmp\nframe\n",
                             &s, &error));
    // The settings are passed beside the script and travel in the same bytes. They are read back
    // through Settings() before the first Next().
    std::vector<uint8_t> bytes = fuzz::Encode(s, fuzz::kNoAudio);
    fuzz::Decoder decoder(bytes.data(), bytes.size());
    EXPECT_EQ(decoder.Settings(), fuzz::kNoAudio);
    std::vector<int> rolls, keys, sysKeys;
    int frames = 0, focus = 0, close = 0, fails = 0;
    fuzz::Op op;
    // Neighbouring operations of one kind are merged, and their values are added up or appended.
    // One command may therefore be spread over several operations, such as "frame 2000" over a
    // number of shorter waits, without the test depending on how it is split.
    std::vector<std::string> order;  // runs of one kind
    while (decoder.Next(&op)) {
        std::string kind;
        switch (op.kind) {
            case fuzz::Op::Rolls:
                kind = "rolls";
                rolls.insert(rolls.end(), op.rolls, op.rolls + op.rollCount);
                break;
            case fuzz::Op::Fail:
                kind = "fail";
                ++fails;
                EXPECT_EQ(op.failPoint, headless::FailPoint::CreateD3DDevice);
                break;
            case fuzz::Op::Play: {
                // The kind is named with the script's own word, so the order can be compared with
                // the commands as written.
                std::string text = harness::FormatInput(op.input);  // "key 0x1B": "key"
                kind = text.substr(0, text.find(' '));
                switch (op.input.kind) {
                    case harness::Input::Key:
                        keys.push_back(static_cast<int>(op.input.value));
                        break;
                    case harness::Input::SysKey:
                        sysKeys.push_back(static_cast<int>(op.input.value));
                        break;
                    case harness::Input::Frames:
                        frames += static_cast<int>(op.input.value);
                        break;
                    case harness::Input::Focus:
                        ++focus;
                        break;
                    case harness::Input::Close:
                        ++close;
                        break;
                }
                break;
            }
            default:
                ADD_FAILURE() << "unexpected operation " << op.kind;
        }
        if (order.empty() || order.back() != kind)
            order.push_back(kind);
    }
    EXPECT_EQ(rolls, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 32767}));
    EXPECT_EQ(keys, (std::vector<int>{0x1B}));
    EXPECT_EQ(sysKeys, (std::vector<int>{0x73}));
    // 2000 from the first frame command and 1 from the bare one at the end.
    EXPECT_EQ(frames, 2001);
    EXPECT_EQ(focus, 1);
    EXPECT_EQ(close, 1);
    EXPECT_EQ(fails, 1);
    // The shot command leaves no trace: after "fail" comes "frame" directly, as taking a picture
    // is not among the operations.
    EXPECT_EQ(order, (std::vector<std::string>{"rolls", "key", "frame", "syskey", "focus", "close", "fail",
                                               "frame"}));
}

TEST(FuzzInput, EveryByteStringDecodesWithoutReadingPastItsEnd) {
    // A rolls operation that promises more bytes than are left reads zeros.
    const uint8_t truncated[] = {0, 0x87, 0x12};
    fuzz::Decoder decoder(truncated, sizeof truncated);
    // Takes the leading byte, so that Next() starts at the operation itself.
    decoder.Settings();
    fuzz::Op op;
    ASSERT_TRUE(decoder.Next(&op));
    EXPECT_EQ(op.kind, fuzz::Op::Rolls);
    // The count stays at the promised 8 even though a single byte is left for the values.
    EXPECT_EQ(op.rollCount, 8);
    // The one remaining byte, 0x12, becomes the high half of the first roll, and the missing low
    // half reads as zero, which gives 0x1200. The other rolls lie wholly past the end and are 0.
    EXPECT_EQ(op.rolls[0], 0x1200);
    EXPECT_EQ(op.rolls[7], 0);
    // With the input used up, Next() reports the end instead of making operations out of zeros for
    // ever.
    EXPECT_FALSE(decoder.Next(&op));
}

}  // namespace
