/*
 * Keeps the player's settings in memory and in step with a small text file. Loading parses the
 * file line by line over the defaults, so one bad line costs only its own setting. A change takes
 * effect in memory at once and is written only if it differs from what the file is known to hold.
 * Saving goes through a temporary file that is renamed into place. The state is global and has no
 * lock, so calls must not overlap between threads.
 */
#include "platform/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr size_t kLongestFile = 64 * 1024;  // a settings file is a few lines; more is not one

// Dropping the carriage return as well lets a file with Windows line ends read like any other.
std::string Trim(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

// Digits only: no sign, no inner blanks. Nine digits make at most 999999999, which fits even a
// 32-bit long, so the sum cannot overflow before the range is checked. The output is written only
// on success.
bool ParseInt(const std::string& text, long low, long high, long* out) {
    if (text.empty() || text.size() > 9)
        return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return false;
    *out = value;
    return true;
}

// Words count in lower case only. A word it does not know leaves the output alone, so the default
// survives.
bool ParseBool(const std::string& text, bool* out) {
    if (text == "yes" || text == "true" || text == "on" || text == "1") {
        *out = true;
        return true;
    }
    if (text == "no" || text == "false" || text == "off" || text == "0") {
        *out = false;
        return true;
    }
    return false;
}

constexpr int kLargestWindow = 16384;

// Splits at the first x: "800x600" gives 800 and 600, while "800x600x2" fails because "600x2" is
// not a number. Blanks around the x fail too. "auto" becomes 0 x 0, which FormatSettings turns
// back into "auto".
bool ParseSize(const std::string& text, int* width, int* height) {
    if (text == "auto") {
        *width = *height = 0;
        return true;
    }
    size_t x = text.find('x');
    long w = 0, h = 0;
    if (x == std::string::npos || !ParseInt(text.substr(0, x), 160, kLargestWindow, &w) ||
        !ParseInt(text.substr(x + 1), 120, kLargestWindow, &h))
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// These words must stay the ones ParseSettings accepts, or a saved pace would not be read back.
const char* PaceName(ComputerPace pace) {
    switch (pace) {
        case ComputerPace::Fast:
            return "fast";
        case ComputerPace::Instant:
            return "instant";
        default:
            return "normal";
    }
}

Settings current;
std::string currentPath;
Settings onDisk;  // what the file holds, as far as we know
// Set by a failed save and cleared by the next good one, so a run of failures is reported once.
bool saveFailed = false;

}  // namespace

// ChangeSettings decides by this whether to write. A new field has to be compared here too, or a
// change to it alone would never reach the file.
bool Settings::operator==(const Settings& o) const {
    return volume == o.volume && mute == o.mute && display == o.display && windowWidth == o.windowWidth &&
           windowHeight == o.windowHeight && pace == o.pace && relay == o.relay;
}

bool ValidRelayAddress(const std::string& given) {
    // A relay behind a TLS proxy is written wss://HOST[:PORT].
    std::string address = given;
    for (const char* scheme : {"wss://", "ws://"})
        if (address.rfind(scheme, 0) == 0) {
            address = address.substr(std::string(scheme).size());
            if (!address.empty() && address.back() == '/')
                address.pop_back();
        }
    // The length is counted without the scheme but with the port.
    if (address.empty() || address.size() > 255)
        return false;
    std::string host = address;
    if (address.front() == '[') {  // [IPv6]:PORT
        // For "[::1]:7000" the bracket closes at 4, the host is "::1" and the rest ":7000". A
        // close at 1 means empty brackets. After the bracket only nothing or a colon with a port
        // may follow.
        size_t close = address.find(']');
        if (close == std::string::npos || close == 1)
            return false;
        host = address.substr(1, close - 1);
        std::string rest = address.substr(close + 1);
        long port = 0;
        if (!rest.empty() && (rest[0] != ':' || !ParseInt(rest.substr(1), 1, 65535, &port)))
            return false;
        for (char c : host)
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'))
                return false;
        return true;
    }
    // The last colon splits off the port, and a colon with no number after it is refused. An IPv6
    // address without brackets fails as well: "::1" would leave ":" as the host, which the
    // character check turns down.
    size_t colon = address.rfind(':');
    if (colon != std::string::npos) {
        long port = 0;
        if (!ParseInt(address.substr(colon + 1), 1, 65535, &port))
            return false;
        host = address.substr(0, colon);
    }
    if (host.empty())
        return false;
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_'))
            return false;
    return true;
}

// Begins with the defaults and overwrites them as good lines come, so a later line for the same
// key wins over an earlier one.
Settings ParseSettings(const std::string& text, std::vector<std::string>* problems) {
    Settings s;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = Trim(text.substr(start, end - start));
        // Steps over the line break. After a last line without one this lands beyond the end of
        // the text, which ends the loop.
        start = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';' || line == "[tumblewick]")
            continue;
        // Only the first equals sign divides, so the value may contain others.
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            problems->push_back("\"" + line + "\": not KEY = VALUE");
            continue;
        }
        std::string key = Trim(line.substr(0, equals));
        std::string value = Trim(line.substr(equals + 1));
        bool good = true;
        std::string range;
        long number = 0;
        if (key == "volume") {
            range = "0 to 100";
            good = ParseInt(value, 0, 100, &number);
            if (good)
                s.volume = static_cast<int>(number);
        } else if (key == "mute") {
            range = "yes or no";
            good = ParseBool(value, &s.mute);
        } else if (key == "display") {
            range = "fullscreen or window";
            if (value == "fullscreen")
                s.display = DisplayStart::FullScreen;
            else if (value == "window")
                s.display = DisplayStart::Window;
            else
                good = false;
        } else if (key == "window_size") {
            range = "WIDTHxHEIGHT or auto";
            int w = 0, h = 0;
            good = ParseSize(value, &w, &h);
            if (good) {
                s.windowWidth = w;
                s.windowHeight = h;
            }
        } else if (key == "computer_pace") {
            range = "normal, fast or instant";
            if (value == "normal")
                s.pace = ComputerPace::Normal;
            else if (value == "fast")
                s.pace = ComputerPace::Fast;
            else if (value == "instant")
                s.pace = ComputerPace::Instant;
            else
                good = false;
        } else if (key == "relay") {
            range = "HOST[:PORT], wss://HOST[:PORT] or nothing";
            // An empty value is good here: it means no relay, and FormatSettings writes it that
            // way.
            good = value.empty() || ValidRelayAddress(value);
            if (good)
                s.relay = value;
        } else {
            problems->push_back(key + ": no such setting");
            continue;
        }
        if (!good)
            problems->push_back(key + "=" + value + ": " + range);
    }
    return s;
}

// The keys and words must match what ParseSettings reads, as the next start depends on it. The
// width alone decides between a size and "auto".
std::string FormatSettings(const Settings& s) {
    std::string out = "# Tumblewick's settings, written by the game when one changes.\n";
    out += "volume = " + std::to_string(s.volume) + "\n";
    out += std::string("mute = ") + (s.mute ? "yes" : "no") + "\n";
    out += std::string("display = ") + (s.display == DisplayStart::Window ? "window" : "fullscreen") + "\n";
    out += "window_size = " +
           (s.windowWidth > 0 ? std::to_string(s.windowWidth) + "x" + std::to_string(s.windowHeight)
                              : std::string("auto")) +
           "\n";
    out += std::string("computer_pace = ") + PaceName(s.pace) + "\n";
    out += "relay = " + s.relay + "\n";
    return out;
}

std::string SettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative path is passed over, as it would depend on the folder the game was started in.
    // With neither variable usable the path is empty, and UseSettingsFile then works without a
    // file.
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/tumblewick/settings.ini";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.config/tumblewick/settings.ini";
    return std::string();
}

Settings LoadSettings(const std::string& path) {
    // Without O_NONBLOCK, opening a named pipe that nobody writes to would hang the start of the
    // game; with it the open returns and the file type check below turns the pipe away.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            std::fprintf(stderr, "Tumblewick: %s: %s; default settings used\n", path.c_str(),
                         std::strerror(errno));
        return Settings();
    }
    struct stat info;
    std::string text;
    // Asks about the open descriptor, not the path, so the answer holds for the very file that is
    // read next.
    bool plain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bool tooLong = false;
    if (plain) {
        char buffer[4096];
        for (;;) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
            // Checked after each block, so a huge file costs no more than one 4096-byte block
            // beyond the limit.
            if (text.size() > kLongestFile) {
                tooLong = true;
                break;
            }
        }
    }
    close(fd);
    if (!plain || tooLong) {
        std::fprintf(stderr, "Tumblewick: %s: %s; default settings used\n", path.c_str(),
                     plain ? "longer than a settings file can be" : "not a plain file");
        return Settings();
    }
    std::vector<std::string> problems;
    Settings settings = ParseSettings(text, &problems);
    if (!problems.empty()) {
        std::string line;
        for (const std::string& p : problems) line += (line.empty() ? "" : "; ") + p;
        std::fprintf(stderr, "Tumblewick: %s: %s; defaults used for these\n", path.c_str(), line.c_str());
    }
    return settings;
}

namespace {

// Makes each folder on the way down: for "/home/a/.config" it tries "/home", "/home/a" and then
// the whole path. Starting at 1 skips the leading slash, which would otherwise give an empty name.
bool MakeFolders(const std::string& folder, std::string* error) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        std::string part = folder.substr(0, at);
        // EEXIST is the usual case, but it also comes when a plain file has the name; the stat
        // after the loop catches that for the last part.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = folder + ": not a folder";
        return false;
    }
    return true;
}

}  // namespace

// The order matters: write everything, flush, close, and only then rename. Until the rename the
// old file is untouched, so a failure at any earlier step loses nothing.
bool SaveSettings(const std::string& path, const Settings& settings, std::string* error) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) {
        *error = path + ": not a file path";
        return false;
    }
    if (slash > 0 && !MakeFolders(path.substr(0, slash), error))
        return false;
    // In the same folder as the target because a rename cannot cross file systems; the process id
    // keeps two running games off each other's file.
    std::string temporary = path + ".new-" + std::to_string(getpid());
    unlink(temporary.c_str());  // a leftover of ours from a crash; O_EXCL below refuses anything else
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = temporary + ": " + std::strerror(errno);
        return false;
    }
    std::string text = FormatSettings(settings);
    size_t done = 0;
    bool good = true;
    // A write may take only part of the text, so it goes on from where the last one stopped. A
    // return of 0 sets no errno, and is reported as a full disk.
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            *error = path + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            good = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Without the flush, a power cut soon after the rename could leave the new name on a file
    // whose contents never reached the disk.
    if (good && fsync(fd) != 0) {
        *error = path + ": " + std::strerror(errno);
        good = false;
    }
    // The close runs even after an earlier failure, so the descriptor is not leaked, but its error
    // is kept only if it is the first.
    if (close(fd) != 0 && good) {
        *error = path + ": " + std::strerror(errno);
        good = false;
    }
    if (good && rename(temporary.c_str(), path.c_str()) != 0) {
        *error = path + ": " + std::strerror(errno);
        good = false;
    }
    if (!good)
        unlink(temporary.c_str());
    return good;
}

const Settings& CurrentSettings() {
    return current;
}

namespace {
// -1 while no resumed game has a say; otherwise 1 for a window and 0 for full screen.
int resumedDisplay = -1;
}

bool StartsInWindow() {
    return resumedDisplay >= 0 ? resumedDisplay == 1 : current.display == DisplayStart::Window;
}

void SetResumedDisplay(int windowed) {
    resumedDisplay = windowed;
}

// Both copies start equal, so nothing is written until a setting differs. An empty path gives the
// defaults and turns saving off.
void UseSettingsFile(const std::string& path) {
    currentPath = path;
    current = onDisk = path.empty() ? Settings() : LoadSettings(path);
    saveFailed = false;
}

// The new settings hold even if the save fails. The record of the file's contents then stays old,
// so the next call tries again, unless the settings are back to what that record says.
void ChangeSettings(const Settings& settings) {
    current = settings;
    if (currentPath.empty() || current == onDisk)
        return;
    std::string error;
    if (SaveSettings(currentPath, current, &error)) {
        onDisk = current;
        saveFailed = false;
    } else if (!saveFailed) {
        saveFailed = true;  // once: a full disk would otherwise say it at every change
        std::fprintf(stderr, "Tumblewick: settings not saved: %s\n", error.c_str());
    }
}

// Clearing the path keeps a later ChangeSettings from writing to the player's file.
void SetSettingsForTest(const Settings& settings) {
    currentPath.clear();
    current = onDisk = settings;
}

// Whole-number division: 300 ms becomes 100 at the fast pace and 12 at the instant one, where a
// pause under 25 ms becomes 0.
unsigned ComputerFramePause(unsigned milliseconds) {
    switch (current.pace) {
        case ComputerPace::Fast:
            return milliseconds / 3;  // 100 ms a key where the normal pace has 300
        case ComputerPace::Instant:
            return milliseconds / 25;
        default:
            return milliseconds;
    }
}

}  // namespace platform
