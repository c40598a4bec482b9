// How fuzz bytes become play: a first byte of settings, then operations
// (keys of every code, the game's own keys, frames, frames until the token
// rests, dice-tape values, focus, Tab, close, Alt keys, set-up failures).
// Decoding allocates nothing; encoding turns a replay script into a seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/headless/headless.h"
#include "tools/harness/input.h"
#include "tools/harness/script.h"

namespace fuzz {

// An input of the harness's vocabulary, or one of the fuzzer's own.
struct Op {
    enum Kind { Play, UntilRest, Rolls, Fail } kind = Play;
    harness::Input input;  // Play
    int value = 0;         // UntilRest: at most this many frames
    int rolls[8] = {};
    int rollCount = 0;
    headless::FailPoint failPoint = headless::FailPoint::CreateD3DObject;
};

// The settings byte.
constexpr uint8_t kComposition = 1;  // compose pixels (slower, checks the compositor's clipping)
constexpr uint8_t kNoAudio = 2;

class Decoder {
public:
    Decoder(const uint8_t* data, size_t size) : p(data), end(data + size) {}
    uint8_t Settings();  // the first byte (0 when there is none)
    bool Next(Op* op);   // false at the end of the input

private:
    int Byte() { return p < end ? *p++ : 0; }
    const uint8_t* p;
    const uint8_t* end;
};

// The bytes that play one input, appended to `out`.
void EncodeInput(std::vector<uint8_t>& out, const harness::Input& input);
// The bytes that play the script's commands (shots are left out).
std::vector<uint8_t> Encode(const harness::Script& script, uint8_t settings);

}  // namespace fuzz
