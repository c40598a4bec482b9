// What a player, or the window system on a player's behalf, does to the game
// between frames: the one vocabulary of replay scripts, fuzz inputs and the
// bot, and the one way to hand it to the game. Network and computer-player
// tests use it too, so it stays this small.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

namespace harness {

struct Input {
    enum Kind : uint8_t {
        Key,     // WM_KEYDOWN with a virtual-key code
        SysKey,  // WM_SYSKEYDOWN, Alt held: default processing (Alt+F4 closes)
        Focus,   // WM_SETFOCUS: the window gains the focus
        Close,   // the close box: WM_CLOSE
        Frames,  // let `value` frames be drawn; nothing is posted
    };
    Kind kind = Frames;
    uint32_t value = 1;  // Key, SysKey: the virtual-key code 0..255; Frames: how many, at least 1

    static Input KeyDown(int code) { return {Key, static_cast<uint32_t>(code)}; }
    static Input AltKey(int code) { return {SysKey, static_cast<uint32_t>(code)}; }
    static Input FocusGain() { return {Focus, 0}; }
    static Input CloseBox() { return {Close, 0}; }
    static Input Wait(uint32_t frames = 1) { return {Frames, frames}; }
    bool IsMessage() const { return kind != Frames; }
    bool operator==(const Input&) const = default;
};

// Repeat count 1 with the Alt context bit, as a key pressed with Alt arrives.
constexpr LPARAM kAltKeyData = 1 | (1 << 29);

// Messages written one after another are posted together, as keys pressed
// between two frames wait together in a real queue; at most this many, well
// inside the queue's bound so that none is ever refused (the rest follow once
// these are handled).
constexpr size_t kMaxStretch = 128;

// Queues the message of a Key, SysKey, Focus or Close as the user's, to be
// taken in order by the frame loop; Frames posts nothing.
void Post(const Input& input);

}  // namespace harness
