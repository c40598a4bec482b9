// Keys of the page: KeyboardEvent.code to the game's virtual-key codes, the
// same the desktop gives for the key in that place (each row keeps the USB
// usage the desktop reads as its scancode, so a test can hold the two side by side).
#pragma once

namespace platform::web {

struct KeyRow {
    const char* code;  // KeyboardEvent.code
    int usage;         // USB HID keyboard usage: SDL's scancode on the desktop
    int key;           // Windows virtual-key code
};

// The row of a code; null for a code the game has no key for.
const KeyRow* FindKeyRow(const char* code);
// The whole table, for tests.
const KeyRow* KeyRows(int* count);

}  // namespace platform::web
