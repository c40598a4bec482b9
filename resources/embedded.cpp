#include <cstdint>

#include "platform/resources.h"

namespace {

// One row per resource, laid down by the generated assembler file next to the bytes themselves.
struct EmbeddedEntry {
    int32_t kind;
    int32_t id;
    int64_t offset;  // from tw_resource_base
    int64_t size;
};

}  // namespace

extern "C" const uint8_t tw_resource_base[];
extern "C" const EmbeddedEntry tw_resource_table[];
extern "C" const uint32_t tw_resource_count;

bool FindEmbeddedResource(int kind, int id, ResourceBytes* out) {
    for (uint32_t i = 0; i < tw_resource_count; ++i) {
        const EmbeddedEntry& e = tw_resource_table[i];
        if (e.kind == kind && e.id == id) {
            out->data = tw_resource_base + e.offset;
            out->size = static_cast<size_t>(e.size);
            return true;
        }
    }
    return false;
}
