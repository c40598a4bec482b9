// What the relay's fuzz target checks of each input, read as a request path
// and as a message both ways: nothing is read past the input, and whatever
// is accepted is exactly what the writer would have written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace relayfuzz {

// False when a parser accepts something it should not, or reads it two ways.
bool CheckInput(const uint8_t* data, size_t size);

}  // namespace relayfuzz
