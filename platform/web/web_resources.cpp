// The web build's resources: the page fetches the packs (pictures before the
// game starts, sounds later) and hands their bytes over; a pack is "TWPK", a
// count, then one row of kind, number, offset and size per resource.
#include <cstring>

#include "platform/resources.h"

namespace {

struct Entry {
    int kind;
    int id;
    const uint8_t* data;
    size_t size;
};

constexpr int kMaxEntries = 256;
Entry entries[kMaxEntries];
int entryCount = 0;

uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool FindEmbeddedResource(int kind, int id, ResourceBytes* out) {
    for (int i = 0; i < entryCount; ++i) {
        if (entries[i].kind == kind && entries[i].id == id) {
            out->data = entries[i].data;
            out->size = entries[i].size;
            return true;
        }
    }
    return false;
}

// The pack stays where the page put it for the whole run: entries point into it.
extern "C" int tw_web_add_pack(const uint8_t* pack, uint32_t size) {
    if (pack == nullptr || size < 8 || std::memcmp(pack, "TWPK", 4) != 0)
        return 0;
    uint32_t count = Read32(pack + 4);
    if (count > static_cast<uint32_t>(kMaxEntries - entryCount) ||
        8 + static_cast<uint64_t>(count) * 16 > size)
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* row = pack + 8 + 16 * i;
        uint32_t offset = Read32(row + 8), length = Read32(row + 12);
        if (offset > size || length > size - offset)
            return 0;  // nothing of a broken pack is taken
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* row = pack + 8 + 16 * i;
        entries[entryCount++] = Entry{static_cast<int>(Read32(row)), static_cast<int>(Read32(row + 4)),
                                      pack + Read32(row + 8), Read32(row + 12)};
    }
    return 1;
}
