#include "tools/fuzz/fuzz_input.h"

namespace fuzz {
namespace {

// Operation bytes: the top three bits choose the kind.
enum : uint8_t {
    kAnyKey = 0x00,     // next byte: the key code
    kGameKey = 0x20,    // low bits: one of kGameKeys
    kFrames = 0x40,     // low five bits + 1 frames
    kUntilRest = 0x60,  // frames until the current token rests, at most 16 x (low bits + 1)
    kRolls = 0x80,      // low three bits + 1 values of two bytes each
    kMisc = 0xA0,       // low bits: focus, close, Alt key, set-up failure
    kSpaceA = 0xC0,     // the key players press most
    kFramesBig = 0xE0,  // 32 x (low bits + 1) frames
};

const int kGameKeys[32] = {0x20, 0x20, 0x20, 0x20, 0x25, 0x27, 0x27, 0x10, 0x10, 0x70, 0x26,
                           0x28, 0x09, 0x20, 0x25, 0x27, 0x20, 0x20, 0x20, 0x27, 0x27, 0x27,
                           0x10, 0x26, 0x28, 0x41, 0x0D, 0x20, 0x25, 0x20, 0x27, 0x20};

void Put(std::vector<uint8_t>& out, int byte) {
    out.push_back(static_cast<uint8_t>(byte));
}

}  // namespace

uint8_t Decoder::Settings() {
    return static_cast<uint8_t>(Byte());
}

bool Decoder::Next(Op* op) {
    if (p >= end)
        return false;
    int byte = Byte();
    int low = byte & 0x1F;
    *op = Op();
    switch (byte & 0xE0) {
        case kAnyKey:
            op->kind = Op::Key;
            op->value = Byte();
            break;
        case kGameKey:
            op->kind = Op::Key;
            op->value = kGameKeys[low];
            break;
        case kFrames:
            op->kind = Op::Frames;
            op->value = low + 1;
            break;
        case kUntilRest:
            op->kind = Op::UntilRest;
            op->value = 16 * (low + 1);
            break;
        case kRolls:
            op->kind = Op::Rolls;
            op->rollCount = (low & 7) + 1;
            for (int i = 0; i < op->rollCount; ++i) {
                int hi = Byte();
                op->rolls[i] = ((hi << 8) | Byte()) & 0x7FFF;
            }
            break;
        case kMisc:
            switch (low & 7) {
                case 0:
                case 4:
                    op->kind = Op::Focus;
                    break;
                case 1:
                    op->kind = Op::Close;
                    break;
                case 2:
                case 5:
                    op->kind = Op::SysKey;
                    op->value = Byte();
                    break;
                default:
                    op->kind = Op::Fail;
                    op->failPoint = static_cast<headless::FailPoint>(Byte() & 3);
            }
            break;
        case kSpaceA:
            op->kind = Op::Key;
            op->value = 0x20;
            break;
        default:
            op->kind = Op::Frames;
            op->value = 32 * (low + 1);
    }
    return true;
}

std::vector<uint8_t> Encode(const harness::Script& script, uint8_t settings) {
    using harness::Command;
    std::vector<uint8_t> out;
    Put(out, settings);
    for (const Command& c : script.commands) {
        switch (c.kind) {
            case Command::Key:
                Put(out, kAnyKey);
                Put(out, static_cast<int>(c.value));
                break;
            case Command::SysKey:
                Put(out, kMisc | 2);
                Put(out, static_cast<int>(c.value));
                break;
            case Command::Focus:
                Put(out, kMisc | 0);
                break;
            case Command::Close:
                Put(out, kMisc | 1);
                break;
            case Command::Frame: {
                uint32_t left = c.value;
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
            case Command::Rolls:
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
