// The SDL backend itself, on SDL's dummy drivers: a virtual gamepad, events
// pushed as the system sends them, and sounds on the dummy audio device.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/media.h"
#include "platform/mmsystem.h"
#include "platform/sdl/testing/sdl_testing.h"
#include "platform/win32.h"
#include "tests/platform_bytes.h"

namespace testing_sdl = platform::sdl::testing;

namespace {

struct Seen {
    UINT message;
    WPARAM wParam;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> seen;
bool destroyed = true;
HWND window = nullptr;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({message, wParam});
    if (message == WM_DESTROY)
        destroyed = true;
    return DefWindowProcA(window, message, wParam, lParam);
}

constexpr int kMusic = 101, kCue = 155, kStereoCue = 156, kBroken = 157;
std::vector<uint8_t> Broken() {
    std::vector<uint8_t> bytes = test_bytes::Wav({22050, 16, 1, 100, false, false});
    bytes.resize(30);  // cut off in its format chunk
    return bytes;
}
std::map<std::pair<int, int>, std::vector<uint8_t>> sounds = {
    {{kResourceWave, kMusic}, test_bytes::Wav({44100, 16, 1, 44100 / 4, false, false})},
    {{kResourceWave, kCue}, test_bytes::Wav({11025, 8, 1, 11025 / 10, true, false})},
    {{kResourceWave, kStereoCue}, test_bytes::Wav({22050, 16, 2, 22050 / 10, false, true})},
    {{kResourceWave, kBroken}, Broken()},
};

bool Sounds(int kind, int id, ResourceBytes* out) {
    auto found = sounds.find({kind, id});
    if (found == sounds.end())
        return false;
    *out = ResourceBytes{found->second.data(), found->second.size()};
    return true;
}

class Backend : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing_sdl::Prepare();
        platform::SetResourceSource(&Sounds);
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Procedure;
        windowClass.lpszClassName = "Tumblewick";
        RegisterClassExA(&windowClass);
    }
    void SetUp() override {
        if (destroyed) {
            destroyed = false;
            window = CreateWindowExA(0, "Tumblewick", "Tumblewick", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                     100, 648, 514, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        }
        Drain();
        seen.clear();
    }
    // Every waiting message to the window procedure, a few times over so
    // that devices the system adds meanwhile have their say.
    static void Drain() {
        MSG message;
        for (int round = 0; round < 4; ++round) {
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            Sleep(10);
        }
    }
    static std::vector<WPARAM> KeysDown() {
        std::vector<WPARAM> keys;
        for (const Seen& s : seen)
            if (s.message == WM_KEYDOWN)
                keys.push_back(s.wParam);
        return keys;
    }
};

struct PadCase {
    const char* name;
    int button;  // SDL game controller button
    std::vector<WPARAM> keys;
};

void PrintTo(const PadCase& c, std::ostream* out) {
    *out << c.name;
}

class PadButton : public Backend, public ::testing::WithParamInterface<PadCase> {};

TEST_P(PadButton, ArrivesAsTheKeyItStandsFor) {
    const PadCase& c = GetParam();
    int pad = testing_sdl::AttachPad();
    ASSERT_GE(pad, 0);
    Drain();
    seen.clear();
    testing_sdl::PressPad(pad, c.button, true);
    Drain();
    testing_sdl::PressPad(pad, c.button, false);
    Drain();
    EXPECT_EQ(KeysDown(), c.keys);
    EXPECT_FALSE(destroyed);  // no button closes the game
    testing_sdl::DetachPad(pad);
    Drain();
}

INSTANTIATE_TEST_SUITE_P(Buttons, PadButton,
                         ::testing::Values(PadCase{"South", 0, {VK_SPACE}}, PadCase{"West", 2, {VK_SHIFT}},
                                           PadCase{"Start", 6, {VK_F1}}, PadCase{"Up", 11, {VK_UP}},
                                           PadCase{"Down", 12, {VK_DOWN}}, PadCase{"Left", 13, {VK_LEFT}},
                                           PadCase{"Right", 14, {VK_RIGHT}}, PadCase{"East", 1, {}},
                                           PadCase{"Back", 4, {}}, PadCase{"Guide", 5, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Backend, APadPluggedInLaterOrAgainIsHeard) {
    for (int round = 0; round < 2; ++round) {
        int pad = testing_sdl::AttachPad();
        ASSERT_GE(pad, 0);
        Drain();
        seen.clear();
        testing_sdl::PressPad(pad, 0, true);
        testing_sdl::PressPad(pad, 0, false);
        Drain();
        EXPECT_EQ(KeysDown(), std::vector<WPARAM>{VK_SPACE}) << "round " << round;
        testing_sdl::DetachPad(pad);
        Drain();
    }
}

struct KeyCase {
    const char* name;
    int scancode;
    bool alt, repeat;
    Seen want;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class Key : public Backend, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Key, ArrivesAsAKeyDownOrWithAltAsASystemKey) {
    const KeyCase& c = GetParam();
    testing_sdl::PushKey(c.scancode, c.alt, c.repeat);
    Drain();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), c.want);
}

INSTANTIATE_TEST_SUITE_P(Keys, Key,
                         ::testing::Values(KeyCase{"Space", 44, false, false, {WM_KEYDOWN, VK_SPACE}},
                                           KeyCase{"HeldRight", 79, false, true, {WM_KEYDOWN, VK_RIGHT}},
                                           KeyCase{"RightShift", 229, false, false, {WM_KEYDOWN, VK_SHIFT}},
                                           KeyCase{"Tab", 43, false, false, {WM_KEYDOWN, VK_TAB}},
                                           KeyCase{"AltTab", 43, true, false, {WM_SYSKEYDOWN, VK_TAB}}),
                         [](const auto& info) { return std::string(info.param.name); });

// M mutes at the mixer at once and flips back; the game is still handed the
// key exactly as before, so what it records never changes. A held M repeats
// to the game but flips nothing.
TEST_F(Backend, MMutesAtTheMixerAndStillReachesTheGame) {
    const int before = testing_sdl::MixerLoudness();
    ASSERT_GT(before, 0);
    constexpr int kM = 16;  // SDL_SCANCODE_M
    testing_sdl::PushKey(kM, false, false);
    Drain();
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_KEYDOWN, 'M'}}));
    EXPECT_EQ(testing_sdl::MixerLoudness(), 0);
    seen.clear();
    testing_sdl::PushKey(kM, false, true);
    Drain();
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_KEYDOWN, 'M'}}));
    EXPECT_EQ(testing_sdl::MixerLoudness(), 0) << "a repeat is no second press";
    testing_sdl::PushKey(kM, false, false);
    Drain();
    EXPECT_EQ(testing_sdl::MixerLoudness(), before);
}

// The focus the game's own show brings comes inside the show call, and the
// system's later report of it is passed over, even behind further keys; a
// focus the user gives afterwards is a message.
TEST_F(Backend, TheGamesOwnShowFocusesAtOnceTheUsersFocusAndTheCloseBoxAreMessages) {
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_HIDE);
    ShowWindow(window, SW_SHOWMINIMIZED);
    EXPECT_TRUE(seen.empty());
    ShowWindow(window, SW_SHOWDEFAULT);
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_SETFOCUS, 0}}));
    ShowWindow(window, SW_SHOWDEFAULT);  // already shown and focused: nothing more
    EXPECT_EQ(seen.size(), 1u);
    seen.clear();
    testing_sdl::PushKey(43, false, false);
    testing_sdl::PushFocusGain();
    Drain();
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_KEYDOWN, VK_TAB}}));

    seen.clear();
    Sleep(1100);  // the report's time is over: any gain now is the user's
    Drain();
    testing_sdl::PushFocusGain();
    Drain();
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_SETFOCUS, 0}}));
    seen.clear();
    testing_sdl::PushClose();
    Drain();
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_CLOSE, 0}, {WM_DESTROY, 0}}));
}

TEST_F(Backend, AltF4ClosesTheWindow) {
    testing_sdl::PushKey(61, true, false);
    Drain();
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_SYSKEYDOWN, VK_F4}, {WM_CLOSE, 0}, {WM_DESTROY, 0}}));
    EXPECT_TRUE(destroyed);
}

TEST_F(Backend, MusicLoopsAWaitingCueEndsItAndALostDeviceDoesNotStopIt) {
    EXPECT_TRUE(PlaySoundA(MAKEINTRESOURCE(kMusic), nullptr, SND_RESOURCE | SND_ASYNC | SND_LOOP));
    ASSERT_TRUE(testing_sdl::AudioRunning());
    EXPECT_TRUE(testing_sdl::SoundLooping());

    EXPECT_TRUE(PlaySoundA(MAKEINTRESOURCE(kCue), nullptr, SND_RESOURCE));
    EXPECT_FALSE(testing_sdl::SoundPlaying());  // the cue played to its end, and the music ended with it

    PlaySoundA(MAKEINTRESOURCE(kMusic), nullptr, SND_RESOURCE | SND_ASYNC | SND_LOOP);
    testing_sdl::LoseAudioDevice();
    Drain();
    EXPECT_TRUE(testing_sdl::AudioRunning());  // opened again
    EXPECT_TRUE(testing_sdl::SoundLooping());  // and the music goes on

    EXPECT_FALSE(PlaySoundA(MAKEINTRESOURCE(999), nullptr, SND_RESOURCE));  // no such sound: skipped
    EXPECT_FALSE(testing_sdl::SoundPlaying());
}

// Sounds are converted at their first playing and kept only so: one of
// another shape still plays to its end, the second time as the first, and
// one that does not decode stays silent every time.
TEST_F(Backend, EverySoundPlaysTheSameEachTimeAndABrokenOneIsSkipped) {
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(PlaySoundA(MAKEINTRESOURCE(kStereoCue), nullptr, SND_RESOURCE)) << "round " << round;
        EXPECT_FALSE(testing_sdl::SoundPlaying()) << "round " << round;
        EXPECT_TRUE(PlaySoundA(MAKEINTRESOURCE(kMusic), nullptr, SND_RESOURCE | SND_ASYNC | SND_LOOP));
        EXPECT_TRUE(testing_sdl::SoundLooping()) << "round " << round;
        EXPECT_FALSE(PlaySoundA(MAKEINTRESOURCE(kBroken), nullptr, SND_RESOURCE)) << "round " << round;
        EXPECT_FALSE(testing_sdl::SoundPlaying()) << "round " << round;
    }
}

}  // namespace
