// What the network message fuzz target checks of each input: the parser
// never reads past the message, and whatever it accepts encodes back to the
// very same bytes, so no two readings of one message can exist.
#pragma once

#include <cstddef>
#include <cstdint>

namespace netfuzz {

// False when the parser and the encoder disagree about the input.
bool CheckMessage(const uint8_t* data, size_t size);

}  // namespace netfuzz
