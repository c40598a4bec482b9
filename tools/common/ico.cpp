/*
 * Walks the directory of an ICO file held in memory and turns each entry's DIB and one-bit mask
 * into pixels, then picks or scales one image to a wanted size and unpacks it into bytes. Reading
 * is all or nothing: one entry that is out of bounds or of another depth empties the whole result.
 * No state is kept between calls.
 */
#include "tools/common/ico.h"

namespace {

uint32_t Read32(const uint8_t* p) {
    // The top byte is widened before its shift, since 128 or more moved up by 24 would not fit a
    // signed int.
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
    // An icon's DIB counts colour rows and mask rows together, so a 32 x 32 image says 64.
    const int h = static_cast<int32_t>(Read32(dib + 8)) / 2;
    const int bits = Read16(dib + 14);
    if (w <= 0 || h <= 0 || w > 1024 || h > 1024 || (bits != 24 && bits != 32))
        return false;
    // Rows are padded to 4 bytes: at 24 bits a width of 17 takes 51 bytes, stored as 52, and its
    // mask row takes 4.
    const size_t stride = ((static_cast<size_t>(w) * bits / 8) + 3) & ~size_t{3};
    const size_t maskStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
    const size_t header = Read32(dib);
    // Colour and mask must both fit in the entry, as the loop below reads them without further
    // checks.
    if (header + (stride + maskStride) * h > length)
        return false;
    const uint8_t* colour = dib + header;
    const uint8_t* mask = colour + stride * h;
    out->width = w;
    out->height = h;
    out->pixels.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = colour + (h - 1 - y) * stride;
        const uint8_t* mrow = mask + (h - 1 - y) * maskStride;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + x * (bits / 8);
            uint32_t a = bits == 32 ? p[3] : 255;
            // The leftmost pixel is the highest bit; a set bit means see-through and overrides
            // even a 32-bit pixel's own alpha.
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
        // The length is compared with what remains after the offset, so no sum can wrap round.
        if (offset > size || length > size - offset || !ReadDib(data + offset, length, &image))
            return {};
        images.push_back(std::move(image));
    }
    return images;
}

IconImage IconOfSize(const std::vector<IconImage>& images, int size) {
    // A whole multiple keeps every pixel square: 48 is grown from 16, 64 from 32.
    const IconImage* largest = nullptr;
    bool whole = false;
    for (const IconImage& image : images) {
        if (image.width == size && image.height == size)
            return image;
        const bool divides = image.width > 0 && size % image.width == 0;
        // A width that divides evenly beats one that does not, then the wider wins: for 64, an
        // image of 32 is chosen over one of 48.
        if (largest == nullptr || (divides && !whole) || (divides == whole && image.width > largest->width))
            largest = &image, whole = divides;
    }
    IconImage out;
    if (largest == nullptr)
        return out;
    out.width = out.height = size;
    out.pixels.resize(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            out.pixels[static_cast<size_t>(y) * size + x] =
                largest->pixels[static_cast<size_t>(y * largest->height / size) * largest->width +
                                x * largest->width / size];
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
