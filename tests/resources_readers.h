// Plain readers for the embedded files, shared by the resource suites.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/resources.h"

namespace resources_test {

// Turns the bytes of an embedded file into numbers and pixels. LoadBitmap finds the resource,
// ReadBmp checks its headers with the little-endian readers and fills a Bmp, and At and Colour
// then read pixels straight from the embedded bytes, without a copy. Check ok first: after a
// failure the pixel pointer is still null.
inline uint32_t U16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
inline uint32_t U32(const uint8_t* p) {
    return U16(p) | (U16(p + 2) << 16);
}
inline int32_t S32(const uint8_t* p) {
    return static_cast<int32_t>(U32(p));
}

struct Bmp {
    bool ok = false;
    std::string error;
    int width = 0, height = 0, bits = 0;
    const uint8_t* pixels = nullptr;
    int stride = 0;
    bool bottomUp = false;
    // Top-down coordinates.
    void At(int x, int y, uint8_t rgb[3]) const {
        // A bottom-up file stores its last row first: with height 200, y 0 is stored row 199.
        // Coordinates are not checked.
        const uint8_t* p = pixels + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride + 3 * x;
        rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
    }
    // 0xRRGGBB at (x, y), top-down.
    uint32_t Colour(int x, int y) const {
        uint8_t c[3];
        At(x, y, c);
        return (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
    }
};

inline Bmp ReadBmp(const ResourceBytes& r) {
    Bmp b;
    // 54 bytes are the 14-byte file header and the 40-byte info header, so the field reads below
    // stay inside the file.
    if (r.size < 54 || r.data[0] != 'B' || r.data[1] != 'M')
        return b.error = "not a BMP file", b;
    if (U32(r.data + 2) != r.size)
        return b.error = "file size field differs from the size", b;
    const uint32_t offset = U32(r.data + 10);
    if (U32(r.data + 14) != 40)
        return b.error = "header is not BITMAPINFOHEADER", b;
    b.width = S32(r.data + 18);
    const int32_t h = S32(r.data + 22);
    b.bottomUp = h > 0;
    b.height = h > 0 ? h : -h;
    if (U16(r.data + 26) != 1)
        return b.error = "planes not 1", b;
    b.bits = static_cast<int>(U16(r.data + 28));
    if (U32(r.data + 30) != 0)
        return b.error = "compressed", b;
    // Rows are padded to four bytes: 23 pixels take 69 bytes and a stride of 72.
    b.stride = (b.width * 3 + 3) & ~3;
    // Computed in 64 bits so that large header values cannot wrap round to a match.
    if (offset + static_cast<uint64_t>(b.stride) * b.height != r.size)
        return b.error = "pixel rows do not fill the file", b;
    b.pixels = r.data + offset;
    b.ok = true;
    return b;
}

// The embedded bitmap of that number, or a Bmp whose error says why not.
inline Bmp LoadBitmap(int id) {
    ResourceBytes r{};
    if (!FindEmbeddedResource(kResourceBitmap, id, &r)) {
        Bmp missing;
        missing.error = "bitmap " + std::to_string(id) + " is not embedded";
        return missing;
    }
    return ReadBmp(r);
}

}  // namespace resources_test
