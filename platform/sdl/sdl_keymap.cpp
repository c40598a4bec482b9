/*
 * Turns SDL scancodes and controller buttons into virtual-key codes through constant tables, with
 * no state to set up. A scancode is tried against the runs of consecutive keys first, then against
 * the single keys; a button goes through one lookup that serves both its key and its repeat flag.
 * The event code in sdl_video.cpp posts the resulting codes to the message queue and drops a key
 * or button whose code is 0.
 */
#include "platform/sdl/sdl_keymap.h"

#include <SDL.h>

#include "platform/win32.h"

namespace platform {
namespace {

// Both ends belong to the run. A range fits here only if SDL's numbers and the virtual keys both
// rise by one through it.
struct KeyRun {
    SDL_Scancode first, last;
    int firstKey;  // the virtual key of `first`; the rest follow in order
};

// SDL numbers the digits 1-9 then 0; the virtual keys run 0-9.
constexpr KeyRun kKeyRuns[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, 'A'},
    {SDL_SCANCODE_1, SDL_SCANCODE_9, '1'},
    {SDL_SCANCODE_F1, SDL_SCANCODE_F12, VK_F1},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, VK_NUMPAD1},
};

struct Key {
    SDL_Scancode scancode;
    int key;
};

// Left and right Ctrl, Shift and Alt share one code, as do the two Enter keys; KeyEvent still puts
// the scancode in lParam, where they differ.
constexpr Key kKeys[] = {
    {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RGUI, VK_RWIN},
};

struct Button {
    SDL_GameControllerButton button;
    int key;
    // When set, PadButton keeps the button as the pad's held one, and its key is posted again
    // after 400 ms, then at intervals of at least 100 ms.
    bool repeats;
};

constexpr Button kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, VK_SPACE, false},  // south
    {SDL_CONTROLLER_BUTTON_X, VK_SHIFT, false},  // west
    {SDL_CONTROLLER_BUTTON_START, VK_F1, false},        {SDL_CONTROLLER_BUTTON_DPAD_UP, VK_UP, true},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, VK_DOWN, true},   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VK_LEFT, true},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VK_RIGHT, true},
};

// Null for a button outside the table, so callers test the result before using it.
const Button* FindButton(int button) {
    for (const Button& b : kButtons)
        if (b.button == button)
            return &b;
    return nullptr;
}

}  // namespace

int VirtualKeyFromScancode(int scancode) {
    // SDL_SCANCODE_C lies 2 past SDL_SCANCODE_A, so it gives 'A' + 2, which is 'C'.
    for (const KeyRun& run : kKeyRuns)
        if (scancode >= run.first && scancode <= run.last)
            return run.firstKey + (scancode - run.first);
    for (const Key& k : kKeys)
        if (k.scancode == scancode)
            return k.key;
    return 0;
}

int VirtualKeyFromGamepadButton(int button) {
    const Button* b = FindButton(button);
    return b ? b->key : 0;
}

bool GamepadButtonRepeats(int button) {
    const Button* b = FindButton(button);
    return b && b->repeats;
}

}  // namespace platform
