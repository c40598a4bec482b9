#include "platform/keymap.h"

namespace platform {

int VirtualKeyFromScancode(int s) {
    // USB HID keyboard usages: letters 4-29, digits 30-39, F1-F12 58-69.
    if (s >= 4 && s <= 29)
        return 'A' + (s - 4);
    if (s >= 30 && s <= 38)
        return '1' + (s - 30);
    if (s == 39)
        return '0';
    if (s >= 58 && s <= 69)
        return 0x70 + (s - 58);
    if (s >= 89 && s <= 97)
        return 0x61 + (s - 89);  // keypad 1-9
    switch (s) {
        case 40:
            return 0x0D;  // Return
        case 41:
            return 0x1B;  // Escape
        case 42:
            return 0x08;  // Backspace
        case 43:
            return 0x09;  // Tab
        case 44:
            return 0x20;  // Space
        case 45:
            return 0xBD;  // - _
        case 46:
            return 0xBB;  // = +
        case 47:
            return 0xDB;  // [ {
        case 48:
            return 0xDD;  // ] }
        case 49:
            return 0xDC;  // backslash
        case 51:
            return 0xBA;  // ; :
        case 52:
            return 0xDE;  // ' "
        case 53:
            return 0xC0;  // ` ~
        case 54:
            return 0xBC;  // , <
        case 55:
            return 0xBE;  // . >
        case 56:
            return 0xBF;  // / ?
        case 57:
            return 0x14;  // Caps Lock
        case 71:
            return 0x91;  // Scroll Lock
        case 72:
            return 0x13;  // Pause
        case 73:
            return 0x2D;  // Insert
        case 74:
            return 0x24;  // Home
        case 75:
            return 0x21;  // Page Up
        case 76:
            return 0x2E;  // Delete
        case 77:
            return 0x23;  // End
        case 78:
            return 0x22;  // Page Down
        case 79:
            return 0x27;  // Right
        case 80:
            return 0x25;  // Left
        case 81:
            return 0x28;  // Down
        case 82:
            return 0x26;  // Up
        case 83:
            return 0x90;  // Num Lock
        case 84:
            return 0x6F;  // keypad /
        case 85:
            return 0x6A;  // keypad *
        case 86:
            return 0x6D;  // keypad -
        case 87:
            return 0x6B;  // keypad +
        case 88:
            return 0x0D;  // keypad Enter
        case 98:
            return 0x60;  // keypad 0
        case 99:
            return 0x6E;  // keypad .
        case 100:
            return 0xE2;  // the key beside left Shift on ISO boards
        case 101:
            return 0x5D;  // Menu
        case 224:
        case 228:
            return 0x11;  // Ctrl, either
        case 225:
        case 229:
            return 0x10;  // Shift, either
        case 226:
        case 230:
            return 0x12;  // Alt, either
        case 227:
            return 0x5B;  // left Windows key
        case 231:
            return 0x5C;  // right Windows key
        default:
            return 0;
    }
}

int VirtualKeyFromGamepadButton(int button) {
    switch (button) {
        case 0:  // south (A)
            return 0x20;
        case 2:  // west (X)
            return 0x10;
        case 6:  // Start
            return 0x70;
        case 11:
            return 0x26;  // D-pad up
        case 12:
            return 0x28;  // down
        case 13:
            return 0x25;  // left
        case 14:
            return 0x27;  // right
        default:
            return 0;
    }
}

bool GamepadButtonRepeats(int button) {
    return button >= 11 && button <= 14;
}

}  // namespace platform
