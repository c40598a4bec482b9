/*
 * Decodes the input, encodes the result and compares the bytes; a refused input passes, having no
 * second form to compare.
 */
#include "tools/net_fuzz/net_fuzz_check.h"

#include <cstring>

#include "net/protocol.h"

namespace netfuzz {

bool CheckMessage(const uint8_t* data, size_t size) {
    net::Message m;
    if (net::Decode(data, size, &m) != net::Fault::None)
        return true;
    uint8_t again[net::kMaxMessage];
    size_t length = net::Encode(m, again);
    return length == size && std::memcmp(again, data, size) == 0;
}

}  // namespace netfuzz
