// Resource bytes made in memory for the platform tests: BMP, WAVE and ICO
// files written the plain way, and a resource table to hand the platform.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/resources.h"

namespace test_bytes {

// Writes the low byte first, the order all three formats store their numbers in. Bits above the
// low sixteen are dropped, so 0x12345 becomes the bytes 45 23.
inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so 0x11223344 ends up as 44 33 22 11.
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Byte by byte: GCC 12 sees phantom overflows in range inserts into small vectors.
inline void Append(std::vector<uint8_t>& out, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) out.push_back(bytes[i]);
}
// The two vectors must be different ones: growing `out` may move the bytes that are still being
// read.
inline void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    Append(out, bytes.data(), bytes.size());
}
// Copies exactly four characters and doesn't stop at a zero, so a tag needs all four, as the
// trailing space in "fmt " shows.
inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
    Append(out, reinterpret_cast<const uint8_t*>(tag), 4);
}

// 0x00RRGGBB pixels, top row first, to a 24-bit bottom-up BMP file.
inline std::vector<uint8_t> Bmp24(int width, int height, const std::vector<uint32_t>& pixels) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // stride of 16.
    int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> out = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    Put32(out, static_cast<uint32_t>(54 + stride * height));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    // A positive height is what tells a reader that the bottom row comes first.
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, 24);
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
        }
        for (int pad = width * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

struct WaveShape {
    int rate;
    int bits;  // 8 or 16
    int channels;
    uint32_t frames;
    bool factChunk;  // a 4-byte fact chunk between format and data
    bool listChunk;  // an unknown LIST chunk before the format
};

// Sample k of the data is k's low bits, so a decoder's output can be checked byte for byte.
inline std::vector<uint8_t> WaveData(const WaveShape& s) {
    std::vector<uint8_t> data(static_cast<size_t>(s.frames) * s.channels * (s.bits / 8));
    // Byte k holds (k * 7 + 3) modulo 256: 3, 10, 17 and so on, wrapping from 255 at k = 36 to 6
    // at k = 37. As 7 is odd, no value repeats within 256 bytes, so a shifted or skipped byte
    // shows up.
    for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<uint8_t>(k * 7 + 3);
    return data;
}

inline std::vector<uint8_t> Wav(const WaveShape& s) {
    std::vector<uint8_t> data = WaveData(s);
    // The body is built first because the RIFF header in front of it needs its final size.
    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    if (s.listChunk) {
        PutTag(body, "LIST");
        // Ten bytes: the INFO tag, four bytes of text and the two zeros pushed below.
        Put32(body, 10);
        PutTag(body, "INFO");
        PutTag(body, "ab\0\0");
        body.push_back(0);
        body.push_back(0);
    }
    PutTag(body, "fmt ");
    Put32(body, 16);
    Put16(body, 1);
    Put16(body, static_cast<uint32_t>(s.channels));
    Put32(body, static_cast<uint32_t>(s.rate));
    // Bytes per second, then bytes per frame: 22050 Hz, stereo, 16 bits gives 88200 and 4.
    Put32(body, static_cast<uint32_t>(s.rate * s.channels * s.bits / 8));
    Put16(body, static_cast<uint32_t>(s.channels * s.bits / 8));
    Put16(body, static_cast<uint32_t>(s.bits));
    if (s.factChunk) {
        PutTag(body, "fact");
        Put32(body, 4);
        Put32(body, s.frames);
    }
    PutTag(body, "data");
    Put32(body, static_cast<uint32_t>(data.size()));
    Append(body, data);
    // RIFF chunks start at even offsets. The pad byte counts in the RIFF size but not in the data
    // chunk's own size, so 3 data bytes still say 3.
    if (data.size() % 2)
        body.push_back(0);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, static_cast<uint32_t>(body.size()));
    Append(out, body);
    return out;
}

// Both vectors must hold size * size entries, since Ico indexes them without a check.
struct IconImage {
    int size;                      // square
    int bits;                      // 24 or 32
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
    std::vector<bool> masked;      // true: transparent by the AND mask
};

inline std::vector<uint8_t> Ico(const std::vector<IconImage>& images) {
    std::vector<std::vector<uint8_t>> bodies;
    for (const IconImage& image : images) {
        int n = image.size, bpp = image.bits / 8;
        // Mask rows take one bit a pixel, rounded up to 32 bits: 4 bytes for a size of 16, 8 bytes
        // for 48.
        int stride = (n * bpp + 3) & ~3, maskStride = (n + 31) / 32 * 4;
        std::vector<uint8_t> b;
        Put32(b, 40);
        Put32(b, static_cast<uint32_t>(n));
        // An icon's header counts the colour rows and the mask rows together, hence twice the
        // size.
        Put32(b, static_cast<uint32_t>(2 * n));
        Put16(b, 1);
        Put16(b, static_cast<uint32_t>(image.bits));
        for (int i = 0; i < 6; ++i) Put32(b, 0);
        for (int y = n - 1; y >= 0; --y) {
            for (int x = 0; x < n; ++x) {
                uint32_t p = image.pixels[static_cast<size_t>(y) * n + x];
                for (int c = 0; c < bpp; ++c) b.push_back(static_cast<uint8_t>(p >> (8 * c)));
            }
            for (int pad = n * bpp; pad < stride; ++pad) b.push_back(0);
        }
        for (int y = n - 1; y >= 0; --y) {
            // The leftmost pixel is the highest bit, so x = 10 sets 0x20 in byte 1. Bits left at
            // zero mean opaque.
            std::vector<uint8_t> row(static_cast<size_t>(maskStride), 0);
            for (int x = 0; x < n; ++x)
                if (image.masked[static_cast<size_t>(y) * n + x])
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            Append(b, row);
        }
        bodies.push_back(std::move(b));
    }
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(images.size()));
    // Images follow the 6-byte header and one 16-byte entry each, so with two images the first
    // starts at 38.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // The field is one byte wide: 256 is stored as 0, which the format reads as 256.
        out.push_back(static_cast<uint8_t>(images[i].size));
        out.push_back(static_cast<uint8_t>(images[i].size));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, static_cast<uint32_t>(images[i].bits));
        Put32(out, static_cast<uint32_t>(bodies[i].size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(bodies[i].size());
    }
    for (const auto& b : bodies) Append(out, b);
    return out;
}

// The resources a test hands the platform, by kind and number.
inline std::map<std::pair<int, int>, std::vector<uint8_t>>& Table() {
    static std::map<std::pair<int, int>, std::vector<uint8_t>> table;
    return table;
}

// On success `out` points into the table's own storage, so it holds only while that entry stays.
// On a miss `out` is left untouched.
inline bool FromTable(int kind, int id, ResourceBytes* out) {
    auto found = Table().find({kind, id});
    if (found == Table().end())
        return false;
    out->data = found->second.data();
    out->size = found->second.size();
    return true;
}

// Replaces the program's resources with `resources` until the next Reset.
inline void UseResources(std::map<std::pair<int, int>, std::vector<uint8_t>> resources) {
    // The source is taken out before the assignment destroys the old bytes, and set again once the
    // new ones are in place.
    headless::SetResourceSource(nullptr);
    Table() = std::move(resources);
    headless::SetResourceSource(&FromTable);
}

}  // namespace test_bytes
