#include "resources/art/pictures.h"
#include "resources/manifest.h"

Image DrawIconPicture(int size) {
    Image img(size, size, kCyan);
    img.Disc(size / 2, size / 2, size / 2 - 1, {240, 140, 40});
    img.Disc(size / 2, size / 2, size / 4, {250, 230, 120});
    return img;
}

std::vector<uint8_t> MakeIconFile() {
    std::vector<uint8_t> out;
    auto u8 = [&](uint32_t v) { out.push_back(static_cast<uint8_t>(v)); };
    auto u16 = [&](uint32_t v) {
        u8(v & 0xFF);
        u8(v >> 8);
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    constexpr int kCount = 2;
    std::vector<uint8_t> images[kCount];
    for (int i = 0; i < kCount; ++i) {
        const int s = kIconSizes[i];
        Image picture = DrawIconPicture(s);
        std::vector<uint8_t>& dib = images[i];
        auto put32 = [&](uint32_t v) {
            for (int b = 0; b < 4; ++b) dib.push_back(static_cast<uint8_t>(v >> (8 * b)));
        };
        // BITMAPINFOHEADER: height counts the colour image and the AND mask.
        put32(40);
        put32(static_cast<uint32_t>(s));
        put32(static_cast<uint32_t>(2 * s));
        dib.push_back(1), dib.push_back(0);
        dib.push_back(32), dib.push_back(0);
        put32(0);
        put32(0);
        put32(0), put32(0), put32(0), put32(0);
        for (int y = s - 1; y >= 0; --y) {
            for (int x = 0; x < s; ++x) {
                Rgb c = picture.At(x, y);
                bool clear = c == kCyan;
                dib.push_back(clear ? 0 : c.b);
                dib.push_back(clear ? 0 : c.g);
                dib.push_back(clear ? 0 : c.r);
                dib.push_back(clear ? 0 : 255);
            }
        }
        const int maskStride = ((s + 31) / 32) * 4;
        for (int y = s - 1; y >= 0; --y) {
            std::vector<uint8_t> row(static_cast<size_t>(maskStride), 0);
            for (int x = 0; x < s; ++x) {
                if (picture.At(x, y) == kCyan)
                    row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
            dib.insert(dib.end(), row.begin(), row.end());
        }
    }
    // ICONDIR, then one ICONDIRENTRY per image, then the images.
    u16(0);
    u16(1);
    u16(kCount);
    uint32_t offset = 6 + 16 * kCount;
    for (int i = 0; i < kCount; ++i) {
        u8(static_cast<uint32_t>(kIconSizes[i]));
        u8(static_cast<uint32_t>(kIconSizes[i]));
        u8(0);
        u8(0);
        u16(1);
        u16(32);
        u32(static_cast<uint32_t>(images[i].size()));
        u32(offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::vector<uint8_t>& dib : images) out.insert(out.end(), dib.begin(), dib.end());
    return out;
}
