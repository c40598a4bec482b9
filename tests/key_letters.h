// Keys written as letters in test tables: L, R, S (Space), U (Up), D (Down),
// H (Shift), 1 (F1); any other character is its own code.
#pragma once

#include "platform/win32.h"

inline int KeyOfLetter(char c) {
    switch (c) {
        case 'L':
            return VK_LEFT;
        case 'R':
            return VK_RIGHT;
        case 'S':
            return VK_SPACE;
        case 'U':
            return VK_UP;
        case 'D':
            return VK_DOWN;
        case 'H':
            return VK_SHIFT;
        case '1':
            return VK_F1;
        default:
            return c;
    }
}
