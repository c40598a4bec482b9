// The bitmap and wave decoders of the web build, which has no SDL: plain
// readers of exactly the files our generator writes (24-bit BMP, PCM WAVE),
// giving the same pixels and samples as SDL's on the desktop.
#include <algorithm>
#include <cstring>

#include "platform/media.h"

namespace platform {
namespace {

uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// Both readers build the value byte by byte, low byte first, so p needs no alignment; the caller
// checks that the bytes are there.
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// SDL's codes for the two sample formats a wave of ours can have.
constexpr uint16_t kUnsigned8 = 0x0008;
constexpr uint16_t kSigned16 = 0x8010;

}  // namespace

// Every check comes before Resize, so a refused file leaves out untouched.
bool DecodeBitmap(const uint8_t* bytes, size_t size, PixelBuffer* out) {
    if (bytes == nullptr || size < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    uint32_t dataOffset = Read32(bytes + 10);
    uint32_t headerSize = Read32(bytes + 14);
    if (headerSize < 40 || 14 + static_cast<size_t>(headerSize) > size)
        return false;
    auto width = static_cast<int32_t>(Read32(bytes + 18));
    auto height = static_cast<int32_t>(Read32(bytes + 22));
    int bits = Read16(bytes + 28);
    uint32_t compression = Read32(bytes + 30);
    // The limits keep later sums in range: the lowest height can be negated, and the largest
    // picture takes 49152 * 16384 = 805306368 bytes, which fits in 32 bits.
    if (bits != 24 || compression != 0 || width <= 0 || width > 16384 || height == 0 || height > 16384 ||
        height < -16384)
        return false;
    bool topDown = height < 0;
    int rows = topDown ? -height : height;
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // stride of 16.
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    if (dataOffset > size || stride * rows > size - dataOffset)
        return false;
    out->Resize(width, rows);
    for (int y = 0; y < rows; ++y) {
        // A positive height means the bottom row is stored first: with 3 rows, y = 0 reads stored
        // row 2.
        const uint8_t* row = bytes + dataOffset + stride * (topDown ? y : rows - 1 - y);
        uint32_t* to = out->Row(y);
        // Stored as blue, green, red; packed as 0x00RRGGBB with the top byte zero.
        for (int x = 0; x < width; ++x, row += 3)
            to[x] = static_cast<uint32_t>(row[2]) << 16 | static_cast<uint32_t>(row[1]) << 8 | row[0];
    }
    return true;
}

// Walks the chunks until the first "data", skipping unknown ones. On failure out may already hold
// the format fields.
bool DecodeWave(const uint8_t* bytes, size_t size, Wave* out) {
    if (bytes == nullptr || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    for (size_t at = 12; at + 8 <= size;) {
        const uint8_t* chunk = bytes + at;
        uint32_t length = Read32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || at + 8 + 16 > size || Read16(chunk + 8) != 1)
                return false;  // PCM only
            out->channels = Read16(chunk + 10);
            out->rate = static_cast<int>(Read32(chunk + 12));
            out->bits = Read16(chunk + 22);
            if (out->channels < 1 || out->rate <= 0 || (out->bits != 8 && out->bits != 16))
                return false;
            out->format = out->bits == 8 ? kUnsigned8 : kSigned16;
            format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format)
                return false;
            // A length running past the end of the file is cut to what is there; the loop
            // condition keeps the subtraction from wrapping.
            size_t available = std::min<size_t>(length, size - at - 8);
            size_t frame = static_cast<size_t>(out->bits / 8 * out->channels);
            // Keeps whole sample frames only: 16-bit stereo has 4-byte frames, so 1003 bytes
            // become 1000.
            available -= available % frame;
            out->data.assign(chunk + 8, chunk + 8 + available);
            return true;
        }
        // Chunks start on even offsets: a length of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + static_cast<size_t>(length) + (length & 1);
    }
    return false;
}

}  // namespace platform
