// The bitmap and wave decoders of the headless twin and the web build, which
// have no SDL: plain readers of exactly the files our generator writes
// (24-bit BMP, PCM WAVE), giving the same pixels and samples as SDL's on the
// desktop (sdl/media_sdl.cpp).
#include "platform/media.h"

namespace platform {
namespace {

uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// SDL's codes for the two sample formats a wave of ours can have.
constexpr uint16_t kUnsigned8 = 0x0008;
constexpr uint16_t kSigned16 = 0x8010;

}  // namespace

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
    if (bits != 24 || compression != 0 || width <= 0 || width > 16384 || height == 0 || height > 16384 ||
        height < -16384)
        return false;
    bool topDown = height < 0;
    int rows = topDown ? -height : height;
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    if (dataOffset > size || stride * rows > size - dataOffset)
        return false;
    out->Resize(width, rows);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = bytes + dataOffset + stride * (topDown ? y : rows - 1 - y);
        uint32_t* to = out->Row(y);
        for (int x = 0; x < width; ++x, row += 3)
            to[x] = static_cast<uint32_t>(row[2]) << 16 | static_cast<uint32_t>(row[1]) << 8 | row[0];
    }
    return true;
}

// The chunks are walked by the reader every build shares; this only copies
// the samples out.
bool DecodeWave(const uint8_t* bytes, size_t size, Wave* out) {
    WaveLayout layout;
    if (!FindWaveData(bytes, size, &layout) || (layout.bits != 8 && layout.bits != 16))
        return false;
    out->rate = layout.rate;
    out->channels = layout.channels;
    out->bits = layout.bits;
    out->format = layout.bits == 8 ? kUnsigned8 : kSigned16;
    out->data.assign(layout.data, layout.data + layout.size);
    return true;
}

}  // namespace platform
