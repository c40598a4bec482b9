// The player's settings: one small file in the XDG config folder, read once
// at start by the real game and written only when a setting changes. Nothing
// here reaches the game's records: volume and mute act at the mixer, the
// window is the platform's, the computer pace only shortens the wall-clock
// pause of frames the computer plays, and the relay address is a default for
// the command line. Tests and tools never read the file: they keep defaults.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class DisplayStart { FullScreen, Window };

// How long a frame lasts, in wall-clock time, while a computer player has the
// turn; the frames and their keys stay the same, so a game plays out alike.
enum class ComputerPace { Normal, Fast, Instant };

struct Settings {
    int volume = 100;  // 0 to 100, at the mixer
    bool mute = false;
    DisplayStart display = DisplayStart::FullScreen;
    // The window's drawing area; 0 x 0 means the largest whole multiple of
    // 640 x 480 that fits the screen.
    int windowWidth = 0;
    int windowHeight = 0;
    ComputerPace pace = ComputerPace::Normal;
    std::string relay;  // HOST[:PORT] or wss://HOST[:PORT] for online play, empty for none

    bool operator==(const Settings& other) const;
    bool operator!=(const Settings& other) const { return !(*this == other); }
};

// Reads the text of a settings file. Unknown keys and bad values leave the
// default in place and each adds a note ("volume=150: 0 to 100").
Settings ParseSettings(const std::string& text, std::vector<std::string>* problems);
std::string FormatSettings(const Settings& settings);

// $XDG_CONFIG_HOME/tumblewick/settings.ini, or ~/.config/tumblewick/settings.ini
// when XDG_CONFIG_HOME is unset or not absolute; empty when neither is known.
std::string SettingsPath();

// A missing file is defaults without a word; anything wrong with the file is
// answered with one line on standard error and the defaults for what was bad.
Settings LoadSettings(const std::string& path);
// Writes a new file beside the old one and renames it over, so a reader
// never sees half a file and a symbolic link in its place is replaced, never
// followed. Makes the folder if need be. False with a reason on failure.
bool SaveSettings(const std::string& path, const Settings& settings, std::string* error);

// The program's settings. Until UseSettingsFile they are defaults and
// nothing is ever written.
const Settings& CurrentSettings();
// Loads the file and remembers where it is.
void UseSettingsFile(const std::string& path);
// Takes new settings; the file is written when they differ from what it
// holds (a failure to write says so once on standard error).
void ChangeSettings(const Settings& settings);
// Whether the game opens in a window: the settings' choice, unless a resumed
// game asked for the display it was left in (1 a window, 0 full screen; -1
// gives the choice back to the settings). The window's size stays the settings'.
bool StartsInWindow();
void SetResumedDisplay(int windowed);
// For tests: settings as if read from a file, with no file behind them.
void SetSettingsForTest(const Settings& settings);

// Frame pause while a computer player has the turn, for a pause of
// `milliseconds` at the normal pace.
unsigned ComputerFramePause(unsigned milliseconds);

// Whether a relay address is of the form HOST[:PORT] or wss://HOST[:PORT].
bool ValidRelayAddress(const std::string& address);

}  // namespace platform
