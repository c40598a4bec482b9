// The characters' names, by character code; codes 4 and 5 name no one.
#pragma once

constexpr const char* kCharacterNames[13] = {
    "Wick",    "Tansy", "Corvo",  "Bramble", nullptr, nullptr, "Nib",
    "Juniper", "Quill", "Sorrel", "Fennel",  "Marlo", "Dusk",
};

constexpr bool IsCharacter(int code) {
    return code >= 0 && code <= 12 && code != 4 && code != 5;
}
