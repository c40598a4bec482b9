/*
 * Turns the bytes of an icon file into 32-bit pixels, alpha in the top byte and the top row first,
 * and makes an image of a wanted size from them. ReadIconImages checks each directory entry and
 * has ReadDib decode it; one bad entry empties the whole result. IconOfSize then picks or
 * resamples from that list, and IconRgba reorders the pixels into bytes.
 */
#include "tools/common/ico.h"

#include <utility>

namespace {

uint32_t Read32(const uint8_t* p) {
    // The top byte is widened to unsigned before the shift, since 128 or more shifted by 24 does
    // not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// One DIB of 24 or 32 bits with its mask.
bool ReadDib(const uint8_t* dib, size_t length, IconImage* out) {
    if (length < 40)
        return false;
    const int w = static_cast<int32_t>(Read32(dib + 4));
    // The stored height counts the colour rows and the mask rows together, so a 32-pixel icon says
    // 64.
    const int h = static_cast<int32_t>(Read32(dib + 8)) / 2;
    const int bits = Read16(dib + 14);
    if (w <= 0 || h <= 0 || w > 1024 || h > 1024 || (bits != 24 && bits != 32))
        return false;
    // Rows are padded to four bytes: 17 pixels of 24 bits take 51 bytes and occupy 52. The mask
    // has one bit per pixel, so 33 pixels take 8 bytes.
    const size_t stride = ((static_cast<size_t>(w) * bits / 8) + 3) & ~size_t{3};
    const size_t maskStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
    const size_t header = Read32(dib);
    if (header + (stride + maskStride) * h > length)
        return false;
    const uint8_t* colour = dib + header;
    const uint8_t* mask = colour + stride * h;
    out->width = w;
    out->height = h;
    out->pixels.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        // Rows are stored bottom up, so output row 0 reads the last one, in the colours and the
        // mask alike.
        const uint8_t* row = colour + (h - 1 - y) * stride;
        const uint8_t* mrow = mask + (h - 1 - y) * maskStride;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + x * (bits / 8);
            uint32_t a = bits == 32 ? p[3] : 255;
            // The leftmost pixel is the high bit: x = 10 tests 0x20 of byte 1. A set bit clears
            // the pixel even where a 32-bit image has its own alpha.
            if (mrow[x / 8] & (0x80 >> (x % 8)))
                a = 0;
            out->pixels[static_cast<size_t>(y) * w + x] = (a << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
        }
    }
    return true;
}

}  // namespace

std::vector<IconImage> ReadIconImages(const uint8_t* data, size_t size) {
    std::vector<IconImage> images;
    if (size < 6 || Read16(data + 2) != 1)
        return images;
    const int count = Read16(data + 4);
    for (int i = 0; i < count; ++i) {
        if (6 + 16 * static_cast<size_t>(i + 1) > size)
            return {};
        const uint8_t* e = data + 6 + 16 * i;
        const uint32_t length = Read32(e + 8), offset = Read32(e + 12);
        IconImage image;
        // Comparing with size - offset, after offset is known to fit, avoids a 32-bit sum of the
        // two that could wrap round and pass.
        if (offset > size || length > size - offset || !ReadDib(data + offset, length, &image))
            return {};
        images.push_back(std::move(image));
    }
    return images;
}

IconImage IconOfSize(const std::vector<IconImage>& images, int size) {
    // Every size not drawn for itself comes from the largest design, so all of them look alike: grown
    // pixel for pixel when the size is a whole multiple of it (64 from 32), else (48 from 32) grown to a
    // common multiple and each output pixel the mean of the block it covers, colours weighted by alpha.
    const IconImage* largest = nullptr;
    for (const IconImage& image : images) {
        if (image.width == size && image.height == size)
            return image;
        if (image.width > 0 && (largest == nullptr || image.width > largest->width))
            largest = &image;
    }
    IconImage out;
    if (largest == nullptr)
        return out;
    out.width = out.height = size;
    out.pixels.resize(static_cast<size_t>(size) * size);
    const int w = largest->width;  // icon images are square
    // Euclid's algorithm leaves the greatest common divisor in a. For 48 from 32 it is 16, giving
    // block 2 and grow 3; for 64 from 32 it is 32, giving block 1 and grow 2.
    int a = size, b = w;
    while (b != 0) a %= b, std::swap(a, b);
    const int block = w / a;  // source pixels per output pixel, counted in the common multiple
    const int grow = size / a;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Colour sums are weighted by alpha, up to 255 * 255 a sample, so a large block would
            // overflow 32 bits.
            uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
            for (int j = 0; j < block; ++j) {
                for (int i = 0; i < block; ++i) {
                    // With block 2 and grow 3, output column 1 covers positions 2 and 3, which are
                    // source columns 0 and 1.
                    const int fx = (x * block + i) / grow, fy = (y * block + j) / grow;
                    const uint32_t p = largest->pixels[static_cast<size_t>(fy) * w + fx];
                    const uint32_t alpha = p >> 24;
                    sa += alpha;
                    sr += alpha * ((p >> 16) & 0xFF), sg += alpha * ((p >> 8) & 0xFF),
                        sb += alpha * (p & 0xFF);
                }
            }
            const uint32_t n = static_cast<uint32_t>(block * block);
            // Alpha is the mean over the whole block, while the colours are divided by the alpha
            // sum, so clear pixels do not darken an edge. Adding half the divisor rounds to
            // nearest, and a fully clear block stays 0 instead of dividing by zero.
            const uint32_t alpha = static_cast<uint32_t>((sa + n / 2) / n);
            uint32_t r = 0, g = 0, bl = 0;
            if (sa > 0)
                r = static_cast<uint32_t>((sr + sa / 2) / sa), g = static_cast<uint32_t>((sg + sa / 2) / sa),
                bl = static_cast<uint32_t>((sb + sa / 2) / sa);
            out.pixels[static_cast<size_t>(y) * size + x] = (alpha << 24) | (r << 16) | (g << 8) | bl;
        }
    }
    return out;
}

std::vector<uint8_t> IconRgba(const IconImage& image) {
    std::vector<uint8_t> rgba;
    rgba.reserve(image.pixels.size() * 4);
    for (uint32_t p : image.pixels)
        rgba.insert(rgba.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                 static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
    return rgba;
}
