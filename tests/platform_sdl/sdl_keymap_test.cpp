// The SDL key map: scancodes and gamepad buttons to the game's virtual keys.
#include "platform/sdl/sdl_keymap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>

#include "platform/win32.h"

namespace {

// Checks the two lookups that turn SDL scancodes and gamepad buttons into Windows virtual-key
// codes, with 0 as the answer for input that has no key. Each table row pairs one input with its
// expected answer; googletest runs the matching TEST_P once per row, and the row reaches the body
// through GetParam. The lookups are called with plain numbers, without starting SDL or opening a
// window, so the rows share nothing and can run in any order.
struct KeyCase {
    int scancode;
    int virtualKey;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of KeyCase; without it a failed row falls back on generic printing.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << "scancode " << c.scancode;
}

class KeyMap : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMap, GivesTheWindowsVirtualKey) {
    EXPECT_EQ(platform::VirtualKeyFromScancode(GetParam().scancode), GetParam().virtualKey);
}

// SDL numbers its digits 1 to 9 and then 0, while the virtual keys start at '0'. Counting on from
// '1' (0x31) would turn the 0 key into 0x3A, so that key needs a case of its own; the keypad has
// the same order. The last four rows expect 0: 3 lies just below SDL_SCANCODE_A, which is 4, and
// -1 is no valid index.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMap,
    ::testing::Values(KeyCase{SDL_SCANCODE_A, 'A'}, KeyCase{SDL_SCANCODE_Z, 'Z'},
                      KeyCase{SDL_SCANCODE_1, '1'}, KeyCase{SDL_SCANCODE_9, '9'},
                      KeyCase{SDL_SCANCODE_0, '0'}, KeyCase{SDL_SCANCODE_F1, VK_F1},
                      KeyCase{SDL_SCANCODE_F4, VK_F4}, KeyCase{SDL_SCANCODE_F12, VK_F12},
                      KeyCase{SDL_SCANCODE_RIGHT, VK_RIGHT}, KeyCase{SDL_SCANCODE_LEFT, VK_LEFT},
                      KeyCase{SDL_SCANCODE_DOWN, VK_DOWN}, KeyCase{SDL_SCANCODE_UP, VK_UP},
                      KeyCase{SDL_SCANCODE_SPACE, VK_SPACE}, KeyCase{SDL_SCANCODE_TAB, VK_TAB},
                      KeyCase{SDL_SCANCODE_ESCAPE, VK_ESCAPE}, KeyCase{SDL_SCANCODE_RETURN, VK_RETURN},
                      KeyCase{SDL_SCANCODE_KP_ENTER, VK_RETURN},  // keypad Enter is Enter
                      KeyCase{SDL_SCANCODE_LSHIFT, VK_SHIFT}, KeyCase{SDL_SCANCODE_RSHIFT, VK_SHIFT},
                      KeyCase{SDL_SCANCODE_LCTRL, VK_CONTROL}, KeyCase{SDL_SCANCODE_LALT, VK_MENU},
                      KeyCase{SDL_SCANCODE_KP_0, VK_NUMPAD0}, KeyCase{SDL_SCANCODE_KP_9, VK_NUMPAD9},
                      KeyCase{SDL_SCANCODE_UNKNOWN, 0}, KeyCase{3, 0}, KeyCase{300, 0}, KeyCase{-1, 0}));

struct PadCase {
    int button;
    int virtualKey;
    // True for the D-pad rows alone; an unmapped button must give false as well as key 0.
    bool repeats;
};

void PrintTo(const PadCase& c, std::ostream* out) {
    *out << "button " << c.button;
}

class PadMap : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadMap, GivesTheKeyItStandsForAndNeverAQuit) {
    EXPECT_EQ(platform::VirtualKeyFromGamepadButton(GetParam().button), GetParam().virtualKey);
    EXPECT_EQ(platform::GamepadButtonRepeats(GetParam().button), GetParam().repeats);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PadMap,
                         ::testing::Values(PadCase{SDL_CONTROLLER_BUTTON_A, VK_SPACE, false},  // south
                                           PadCase{SDL_CONTROLLER_BUTTON_X, VK_SHIFT, false},  // west
                                           PadCase{SDL_CONTROLLER_BUTTON_START, VK_F1, false},
                                           PadCase{SDL_CONTROLLER_BUTTON_DPAD_UP, VK_UP, true},
                                           PadCase{SDL_CONTROLLER_BUTTON_DPAD_DOWN, VK_DOWN, true},
                                           PadCase{SDL_CONTROLLER_BUTTON_DPAD_LEFT, VK_LEFT, true},
                                           PadCase{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VK_RIGHT, true},
                                           // east: nothing, least of all Escape
                                           PadCase{SDL_CONTROLLER_BUTTON_B, 0, false},
                                           PadCase{SDL_CONTROLLER_BUTTON_Y, 0, false},
                                           PadCase{SDL_CONTROLLER_BUTTON_BACK, 0, false},
                                           PadCase{SDL_CONTROLLER_BUTTON_GUIDE, 0, false},
                                           PadCase{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, false},
                                           PadCase{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, false},
                                           PadCase{SDL_CONTROLLER_BUTTON_MISC1, 0, false},
                                           PadCase{-1, 0, false}));

}  // namespace
