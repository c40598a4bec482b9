/*
 * Translates between a compact byte stream and the operations of a play session, in both
 * directions. The top three bits of an operation byte pick the kind, and the low five carry a
 * small number or a sub-kind, with further bytes after it where needed. Reads past the end give 0,
 * so input of any length decodes. Settings has to be called once before the first Next, or the
 * settings byte would be taken for an operation.
 */
#include "tools/fuzz/fuzz_input.h"

namespace fuzz {
namespace {

// Operation bytes: the top three bits choose the kind.
enum : uint8_t {
    // Kinds step by 0x20, which leaves the low five bits free: 0x43 is kFrames with 3, a wait of 4
    // frames.
    kAnyKey = 0x00,     // next byte: the key code
    kGameKey = 0x20,    // low bits: one of kGameKeys
    kFrames = 0x40,     // low five bits + 1 frames
    kUntilRest = 0x60,  // frames until the current token rests, at most 16 x (low bits + 1)
    kRolls = 0x80,      // low three bits + 1 values of two bytes each
    kMisc = 0xA0,       // low bits: focus, close, Alt key, set-up failure
    kSpaceA = 0xC0,     // the key players press most
    kFramesBig = 0xE0,  // 32 x (low bits + 1) frames
};

// Weighted as players press them; 'A' and Return are keys nobody answers.
const int kGameKeys[32] = {VK_SPACE, VK_SPACE, VK_SPACE,  VK_SPACE, VK_LEFT,  VK_RIGHT, VK_RIGHT, VK_SHIFT,
                           VK_SHIFT, VK_F1,    VK_UP,     VK_DOWN,  VK_TAB,   VK_SPACE, VK_LEFT,  VK_RIGHT,
                           VK_SPACE, VK_SPACE, VK_SPACE,  VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_SHIFT, VK_UP,
                           VK_DOWN,  'A',      VK_RETURN, VK_SPACE, VK_LEFT,  VK_SPACE, VK_RIGHT, VK_SPACE};

void Put(std::vector<uint8_t>& out, int byte) {
    out.push_back(static_cast<uint8_t>(byte));
}

}  // namespace

uint8_t Decoder::Settings() {
    return static_cast<uint8_t>(Byte());
}

bool Decoder::Next(Op* op) {
    // Only the operation byte itself must be present. One cut short is filled with zeros, so a
    // lone 0x00 at the end is key code 0.
    if (p >= end)
        return false;
    int byte = Byte();
    int low = byte & 0x1F;
    *op = Op();
    switch (byte & 0xE0) {
        case kAnyKey:
            op->input = harness::Input::KeyDown(Byte());
            break;
        case kGameKey:
            op->input = harness::Input::KeyDown(kGameKeys[low]);
            break;
        case kFrames:
            op->input = harness::Input::Wait(static_cast<uint32_t>(low + 1));
            break;
        case kUntilRest:
            op->kind = Op::UntilRest;
            // From 16 frames for low 0 up to 512 for low 31.
            op->value = 16 * (low + 1);
            break;
        case kRolls:
            op->kind = Op::Rolls;
            op->rollCount = (low & 7) + 1;
            for (int i = 0; i < op->rollCount; ++i) {
                int hi = Byte();
                // The high byte is read in a statement of its own, which fixes the order of the
                // two reads. The mask keeps values within 0 to 32767.
                op->rolls[i] = ((hi << 8) | Byte()) & 0x7FFF;
            }
            break;
        case kMisc:
            // Three bits count here: 0 and 4 regain focus, 2 and 5 press an Alt key, and 3, 6 and
            // 7 plan a failure.
            switch (low & 7) {
                case 0:
                case 4:
                    op->input = harness::Input::FocusGain();
                    break;
                case 1:
                    op->input = harness::Input::CloseBox();
                    break;
                case 2:
                case 5:
                    op->input = harness::Input::AltKey(Byte());
                    break;
                default:
                    op->kind = Op::Fail;
                    op->failPoint = static_cast<headless::FailPoint>(Byte() & 3);
            }
            break;
        case kSpaceA:
            op->input = harness::Input::KeyDown(VK_SPACE);
            break;
        // The one kind left is kFramesBig, from 32 frames for low 0 up to 1024 for low 31.
        default:
            op->input = harness::Input::Wait(static_cast<uint32_t>(32 * (low + 1)));
    }
    return true;
}

void EncodeInput(std::vector<uint8_t>& out, const harness::Input& input) {
    using harness::Input;
    switch (input.kind) {
        case Input::Key:
            // The two-byte form serves the game's own keys too, so no code has to be looked up in
            // kGameKeys.
            Put(out, kAnyKey);
            Put(out, static_cast<int>(input.value));
            break;
        case Input::SysKey:
            Put(out, kMisc | 2);
            Put(out, static_cast<int>(input.value));
            break;
        case Input::Focus:
            Put(out, kMisc | 0);
            break;
        case Input::Close:
            Put(out, kMisc | 1);
            break;
        case Input::Frames: {
            // The largest steps go first: 1100 frames become 1024, then 64, then 12. A wait of 0
            // writes nothing.
            uint32_t left = input.value;
            while (left >= 32 * 32) {
                Put(out, kFramesBig | 31);
                left -= 32 * 32;
            }
            if (left >= 32) {
                Put(out, kFramesBig | static_cast<int>(left / 32 - 1));
                left %= 32;
            }
            if (left > 0)
                Put(out, kFrames | static_cast<int>(left - 1));
            break;
        }
    }
}

std::vector<uint8_t> Encode(const harness::Script& script, uint8_t settings) {
    using harness::Command;
    std::vector<uint8_t> out;
    Put(out, settings);
    for (const Command& c : script.commands) {
        switch (c.kind) {
            case Command::Play:
                EncodeInput(out, c.input);
                break;
            case Command::Rolls:
                // One operation holds at most 8 values, so 20 go out as 8, 8 and 4, each count
                // stored less one and each value high byte first, as Next reads them.
                for (size_t i = 0; i < c.rolls.size(); i += 8) {
                    size_t n = c.rolls.size() - i < 8 ? c.rolls.size() - i : 8;
                    Put(out, kRolls | static_cast<int>(n - 1));
                    for (size_t k = i; k < i + n; ++k) {
                        Put(out, c.rolls[k] >> 8);
                        Put(out, c.rolls[k] & 0xFF);
                    }
                }
                break;
            case Command::Fail:
                // Of the three codes that Next takes for a failure, 3 is the one written.
                Put(out, kMisc | 3);
                Put(out, static_cast<int>(c.failPoint));
                break;
            case Command::Shot:
                break;
        }
    }
    return out;
}

}  // namespace fuzz
