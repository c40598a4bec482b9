/*
 * Turns replay scripts into commands and commands back into text. ReadBounded loads the raw bytes,
 * and ParseScript then cuts them into lines and words and checks each command's arguments before
 * storing it. The first error stops the work and comes back as a message through an error string,
 * with false as the result. FormatCommand writes the same words and number forms that ParseScript
 * reads, so the two must change together.
 */
#include "tools/harness/script.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace harness {
namespace {

// The largest signed 32-bit value, so a count still fits where it is held as an int.
constexpr uint32_t kMaxFrames = 0x7FFFFFFF;

// Carriage return counts as blank, so a file with CRLF line ends parses like one with plain
// newlines.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The words are views into the caller's text, not copies, and are valid only as long as that text
// is. A blank line gives an empty list.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        // After trailing blanks both indexes stand at the end of the line, and without this test
        // an empty word would be added.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The state for one line. The list of words must not be empty before Arguments is called, as it
// takes one off the size for the command name and an unsigned zero would wrap.
struct LineParser {
    int number;
    std::vector<std::string_view> words;
    std::string* error;

    // Always returns false, so a caller can store the message and give up in one return statement.
    bool Fail(const std::string& what) {
        *error = "line " + std::to_string(number) + ": " + what;
        return false;
    }

    bool Arguments(size_t least, size_t most) {
        size_t given = words.size() - 1;
        if (given >= least && given <= most)
            return true;
        std::string name(words[0]);
        if (most == 0)
            return Fail("'" + name + "' takes no argument");
        if (least == most)
            return Fail("'" + name + "' takes " + (least == 1 ? "one argument" : "arguments"));
        if (given < least)
            return Fail("'" + name + "' needs an argument");
        return Fail("'" + name + "' takes at most " + std::to_string(most) + " argument");
    }

    // ParseNumber enforces only the upper bound, so the lower one is tested here, after it has
    // succeeded and set the value. The index is not checked: call Arguments or test the word count
    // first.
    bool Number(size_t index, uint64_t least, uint64_t most, const char* what, uint64_t* value) {
        if (!ParseNumber(words[index], most, value) || *value < least) {
            return Fail(std::string(what) + " must be a number " + std::to_string(least) + ".." +
                        std::to_string(most) + " (decimal or 0x-hex), got " + Quote(words[index]));
        }
        return true;
    }
};

}  // namespace

std::string Quote(std::string_view word) {
    std::string out = "'";
    size_t shown = 0;
    for (char c : word) {
        // Shows 32 characters at most; the 33rd is replaced by the dots, which keeps messages
        // short for very long words.
        if (shown++ == 32) {
            out += "...";
            break;
        }
        // Where char is signed, a byte such as 0xE9 would be negative and print as FFFFFFE9, which
        // does not fit the buffer; the cast keeps it to two digits.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Reads a whole file, or standard input when the path is "-". Standard input is never closed here.
// A file of exactly `limit` bytes is accepted; one that is too long or fails midway leaves the
// text empty, not cut short.
bool ReadBounded(const char* path, size_t limit, std::string* text, std::string* error) {
    bool standardInput = std::strcmp(path, "-") == 0;
    std::FILE* file = standardInput ? stdin : std::fopen(path, "rb");
    if (!file) {
        *error = "cannot read " + Quote(path) + ": " + std::strerror(errno);
        return false;
    }
    struct stat info;
    // On POSIX systems opening a folder for reading can succeed and only the read fails, so it is
    // caught here with a clearer message.
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        if (!standardInput)
            std::fclose(file);
        *error = Quote(path) + " is a folder, not a file";
        return false;
    }
    text->clear();
    char buffer[1 << 16];
    bool tooLong = false, failed = false;
    for (;;) {
        size_t want = sizeof buffer;
        // With a limit of 100 the first read asks for 101 bytes: getting 101 proves the input too
        // long, getting 100 means it ended in time.
        if (limit + 1 - text->size() < want)
            want = limit + 1 - text->size();  // one byte past the limit tells
        size_t got = std::fread(buffer, 1, want, file);
        text->append(buffer, got);
        if (text->size() > limit) {
            tooLong = true;
            break;
        }
        // A short count means either the end of the input or a read error, and only ferror tells
        // them apart.
        if (got < want) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    // Saved before fclose, which may change errno.
    int readErrno = errno;
    if (!standardInput)
        std::fclose(file);
    if (tooLong) {
        text->clear();
        *error = (standardInput ? std::string("standard input") : Quote(path)) + " is longer than " +
                 std::to_string(limit) + " bytes";
        return false;
    }
    if (failed) {
        text->clear();
        *error = "cannot read " + Quote(path) + ": " + std::strerror(readErrno);
        return false;
    }
    return true;
}

// Accepts digits only, with no sign or blanks. A leading zero does not mean octal: "010" is ten. A
// bare "0x" is too short for the prefix test and fails as decimal at the x. The value is written
// only on success.
bool ParseNumber(std::string_view word, uint64_t max, uint64_t* value) {
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    if (word.empty())
        return false;
    uint64_t result = 0;
    for (char c : word) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        // A digit beyond the maximum itself must not wrap the check below.
        if (static_cast<uint64_t>(digit) > max ||
            result > (max - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return false;
        // Cannot pass the maximum after the test above. With a maximum of 255, "255" arrives with
        // 25 and digit 5, and (255 - 5) / 10 = 25 lets it through; "256" has digit 6, and 249 / 10
        // = 24 is less than 25, so it is refused.
        result = result * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    *value = result;
    return true;
}

const char* FailPointName(headless::FailPoint point) {
    switch (point) {
        case headless::FailPoint::CreateD3DObject:
            return "CreateD3DObject";
        case headless::FailPoint::CheckDisplayMode:
            return "CheckDisplayMode";
        case headless::FailPoint::CreateD3DDevice:
            return "CreateD3DDevice";
        case headless::FailPoint::LoadImages:
            return "LoadImages";
    }
    return "?";
}

// Compares against FailPointName, so the spellings live in one place. A new point must be added
// both to that switch and to this list. The match is case-sensitive.
bool FailPointFromName(std::string_view name, headless::FailPoint* point) {
    for (auto p : {headless::FailPoint::CreateD3DObject, headless::FailPoint::CheckDisplayMode,
                   headless::FailPoint::CreateD3DDevice, headless::FailPoint::LoadImages}) {
        if (name == FailPointName(p)) {
            *point = p;
            return true;
        }
    }
    return false;
}

// Commands from earlier lines stay in the script when a later line fails, so use it only after a
// true result.
bool ParseScript(std::string_view text, Script* script, std::string* error) {
    script->commands.clear();
    int number = 0;
    size_t start = 0;
    // The equality lets empty text, or what follows a last newline, count as one more empty line;
    // start then moves past the size and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Measured before the comment is cut off, so an overlong comment fails too.
        if (line.size() > kMaxLineLength) {
            *error = "line " + std::to_string(number) + ": longer than " + std::to_string(kMaxLineLength) +
                     " characters";
            return false;
        }
        // A hash starts a comment anywhere, even inside a word, so a file name for a shot cannot
        // contain one.
        size_t hash = line.find('#');
        if (hash != std::string_view::npos)
            line = line.substr(0, hash);

        LineParser p{number, SplitWords(line), error};
        if (p.words.empty())
            continue;
        std::string_view name = p.words[0];
        Command c;
        c.line = number;
        uint64_t n = 0;
        if (name == "key" || name == "syskey") {
            c.input.kind = name == "key" ? Input::Key : Input::SysKey;
            // The order matters: Number reads word 1, which exists only once Arguments has passed.
            if (!p.Arguments(1, 1) || !p.Number(1, 0, 255, "the key code", &n))
                return false;
            c.input.value = static_cast<uint32_t>(n);
        } else if (name == "focus" || name == "close") {
            c.input = name == "focus" ? Input::FocusGain() : Input::CloseBox();
            if (!p.Arguments(0, 0))
                return false;
        } else if (name == "frame") {
            if (!p.Arguments(0, 1))
                return false;
            // A bare "frame" means one frame, and FormatInput relies on this when it drops the
            // count.
            n = 1;
            if (p.words.size() == 2 && !p.Number(1, 1, kMaxFrames, "the frame count", &n))
                return false;
            c.input = Input::Wait(static_cast<uint32_t>(n));
        } else if (name == "rolls") {
            c.kind = Command::Rolls;
            if (p.words.size() < 2)
                return p.Fail("'rolls' needs at least one value");
            for (size_t i = 1; i < p.words.size(); ++i) {
                if (!p.Number(i, 0, 32767, "a roll", &n))
                    return false;
                c.rolls.push_back(static_cast<int>(n));
            }
        } else if (name == "shot") {
            c.kind = Command::Shot;
            if (!p.Arguments(1, 1))
                return false;
            c.file = std::string(p.words[1]);
        } else if (name == "fail") {
            c.kind = Command::Fail;
            if (!p.Arguments(1, 1))
                return false;
            if (!FailPointFromName(p.words[1], &c.failPoint)) {
                return p.Fail("unknown set-up step " + Quote(p.words[1]) +
                              " (CreateD3DObject, CheckDisplayMode, CreateD3DDevice or LoadImages)");
            }
        } else {
            return p.Fail("unknown command " + Quote(name));
        }
        // Reached only when the whole line was valid, so no half-filled command is stored.
        script->commands.push_back(std::move(c));
    }
    return true;
}

std::string FormatInput(const Input& input) {
    char number[16];
    switch (input.kind) {
        case Input::Key:
        case Input::SysKey:
            // Key codes are written in hex, which ParseNumber reads back: 13 becomes "key 0x0D"
            // and parses to 13 again.
            std::snprintf(number, sizeof number, "0x%02X", input.value);
            return std::string(input.kind == Input::Key ? "key " : "syskey ") + number;
        case Input::Focus:
            return "focus";
        case Input::Close:
            return "close";
        case Input::Frames:
            return input.value == 1 ? "frame" : "frame " + std::to_string(input.value);
    }
    return "";
}

// Gives one line without its newline, which the caller adds.
std::string FormatCommand(const Command& command) {
    switch (command.kind) {
        case Command::Play:
            return FormatInput(command.input);
        case Command::Rolls: {
            std::string out = "rolls";
            for (int r : command.rolls) out += " " + std::to_string(r);
            return out;
        }
        case Command::Shot:
            return "shot " + command.file;
        case Command::Fail:
            return std::string("fail ") + FailPointName(command.failPoint);
    }
    return "";
}

}  // namespace harness
