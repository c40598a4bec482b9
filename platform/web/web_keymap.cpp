/*
 * Translates the browser's key names through one constant table. PumpEvents looks up each key
 * event's code here, sends the row's key as wParam and packs the low byte of its usage into bits
 * 16 to 23 of lParam; the taped build lists the whole table as JSON. The returned pointers lead
 * into static storage, so they stay valid for the whole run and nobody frees them.
 */
#include "platform/web/web_keymap.h"

#include <cstring>

#include "platform/win32.h"

namespace platform::web {
namespace {

// ArrowUp, for instance, has usage 82 (0x52), so a plain first press gives lParam 0x00520001.
// Usages must stay below 256, since PumpEvents masks them to one byte; the highest here is 231.
// Codes are unique but keys are not: Enter and NumpadEnter both give VK_RETURN, and only usages 40
// and 88 tell them apart. Zero follows nine in USB order, so Digit0 and Numpad0 cannot be counted
// up from the one before.
constexpr KeyRow kRows[] = {
    {"KeyA", 4, 'A'},
    {"KeyB", 5, 'B'},
    {"KeyC", 6, 'C'},
    {"KeyD", 7, 'D'},
    {"KeyE", 8, 'E'},
    {"KeyF", 9, 'F'},
    {"KeyG", 10, 'G'},
    {"KeyH", 11, 'H'},
    {"KeyI", 12, 'I'},
    {"KeyJ", 13, 'J'},
    {"KeyK", 14, 'K'},
    {"KeyL", 15, 'L'},
    {"KeyM", 16, 'M'},
    {"KeyN", 17, 'N'},
    {"KeyO", 18, 'O'},
    {"KeyP", 19, 'P'},
    {"KeyQ", 20, 'Q'},
    {"KeyR", 21, 'R'},
    {"KeyS", 22, 'S'},
    {"KeyT", 23, 'T'},
    {"KeyU", 24, 'U'},
    {"KeyV", 25, 'V'},
    {"KeyW", 26, 'W'},
    {"KeyX", 27, 'X'},
    {"KeyY", 28, 'Y'},
    {"KeyZ", 29, 'Z'},
    {"Digit1", 30, '1'},
    {"Digit2", 31, '2'},
    {"Digit3", 32, '3'},
    {"Digit4", 33, '4'},
    {"Digit5", 34, '5'},
    {"Digit6", 35, '6'},
    {"Digit7", 36, '7'},
    {"Digit8", 37, '8'},
    {"Digit9", 38, '9'},
    {"Digit0", 39, '0'},
    {"F1", 58, VK_F1},
    {"F2", 59, VK_F1 + 1},
    {"F3", 60, VK_F1 + 2},
    {"F4", 61, VK_F1 + 3},
    {"F5", 62, VK_F1 + 4},
    {"F6", 63, VK_F1 + 5},
    {"F7", 64, VK_F1 + 6},
    {"F8", 65, VK_F1 + 7},
    {"F9", 66, VK_F1 + 8},
    {"F10", 67, VK_F1 + 9},
    {"F11", 68, VK_F1 + 10},
    {"F12", 69, VK_F1 + 11},
    {"Numpad1", 89, VK_NUMPAD1},
    {"Numpad2", 90, VK_NUMPAD1 + 1},
    {"Numpad3", 91, VK_NUMPAD1 + 2},
    {"Numpad4", 92, VK_NUMPAD1 + 3},
    {"Numpad5", 93, VK_NUMPAD1 + 4},
    {"Numpad6", 94, VK_NUMPAD1 + 5},
    {"Numpad7", 95, VK_NUMPAD1 + 6},
    {"Numpad8", 96, VK_NUMPAD1 + 7},
    {"Numpad9", 97, VK_NUMPAD1 + 8},
    {"Enter", 40, VK_RETURN},
    {"Escape", 41, VK_ESCAPE},
    {"Backspace", 42, VK_BACK},
    {"Tab", 43, VK_TAB},
    {"Space", 44, VK_SPACE},
    {"Minus", 45, VK_OEM_MINUS},
    {"Equal", 46, VK_OEM_PLUS},
    {"BracketLeft", 47, VK_OEM_4},
    {"BracketRight", 48, VK_OEM_6},
    {"Backslash", 49, VK_OEM_5},
    {"Semicolon", 51, VK_OEM_1},
    {"Quote", 52, VK_OEM_7},
    {"Backquote", 53, VK_OEM_3},
    {"Comma", 54, VK_OEM_COMMA},
    {"Period", 55, VK_OEM_PERIOD},
    {"Slash", 56, VK_OEM_2},
    {"CapsLock", 57, VK_CAPITAL},
    {"ScrollLock", 71, VK_SCROLL},
    {"Pause", 72, VK_PAUSE},
    {"Insert", 73, VK_INSERT},
    {"Home", 74, VK_HOME},
    {"PageUp", 75, VK_PRIOR},
    {"Delete", 76, VK_DELETE},
    {"End", 77, VK_END},
    {"PageDown", 78, VK_NEXT},
    {"ArrowRight", 79, VK_RIGHT},
    {"ArrowLeft", 80, VK_LEFT},
    {"ArrowDown", 81, VK_DOWN},
    {"ArrowUp", 82, VK_UP},
    {"NumLock", 83, VK_NUMLOCK},
    {"NumpadDivide", 84, VK_DIVIDE},
    {"NumpadMultiply", 85, VK_MULTIPLY},
    {"NumpadSubtract", 86, VK_SUBTRACT},
    {"NumpadAdd", 87, VK_ADD},
    {"NumpadEnter", 88, VK_RETURN},
    {"Numpad0", 98, VK_NUMPAD0},
    {"NumpadDecimal", 99, VK_DECIMAL},
    {"IntlBackslash", 100, VK_OEM_102},
    {"ContextMenu", 101, VK_APPS},
    {"ControlLeft", 224, VK_CONTROL},
    {"ShiftLeft", 225, VK_SHIFT},
    {"AltLeft", 226, VK_MENU},
    {"MetaLeft", 227, VK_LWIN},
    {"ControlRight", 228, VK_CONTROL},
    {"ShiftRight", 229, VK_SHIFT},
    {"AltRight", 230, VK_MENU},
    {"MetaRight", 231, VK_RWIN},
};

}  // namespace

const KeyRow* FindKeyRow(const char* code) {
    if (code == nullptr)
        return nullptr;
    // The match is exact and case-sensitive, and an empty code matches no row. PumpEvents drops a
    // key whose code ends in null here, so a new key needs only a new row.
    for (const KeyRow& row : kRows)
        if (std::strcmp(row.code, code) == 0)
            return &row;
    return nullptr;
}

// The count comes from the array's own size, so it follows the table as rows are added; count must
// not be null.
const KeyRow* KeyRows(int* count) {
    *count = static_cast<int>(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

}  // namespace platform::web
