/*
 * Draws the window icon and packs it as an ICO file in memory. DrawIconPicture stamps a hand-set
 * picture at 16 pixels and builds one from shapes at other sizes, both on cyan. MakeIconFile turns
 * two such pictures into 32-bit bitmaps with masks, and only then writes the directory, whose
 * entries need the finished byte counts. Cyan links the two functions: a pixel left in it becomes
 * see-through in the file.
 */
#include "resources/art/pictures.h"
#include "resources/art/style.h"
#include "resources/manifest.h"

namespace {

// At 16 pixels nothing drawn by formula survives: each pixel is placed by hand, the ink closed all
// round, the star a clear five points, the flame two pixels on a wick.
const char* const kIcon16[16] = {
    ".......kk.......",  //
    "......koyk......",  //
    ".....koyyok.....",  //
    "......kook......",  //
    "..kkkkkkkkkkkk..",  //
    ".kBBBBByyBBBBBk.",  //
    ".kBBBByyyyBBBBk.",  //
    ".kbyyyyyyyyyybk.",  //
    ".kbbYyyyyyyYbbk.",  //
    ".kcccyyyyyyccck.",  //
    ".kccyyyYYyyycck.",  //
    ".kcyyYYccYYyyck.",  //
    ".klYYllllllYYlk.",  //
    ".kllllllllllllk.",  //
    ".kllllllllllllk.",  //
    "..kkkkkkkkkkkk..",  //
};

}  // namespace

// The game's die with its one star pip and a little flame on top, on a see-through ground.
Image DrawIconPicture(int size) {
    if (size == 16) {
        Image img(16, 16, kCyan);
        const Image::PaletteEntry palette[] = {
            {'k', pal::kInk},     {'o', pal::kOrange},   {'Y', pal::kDarkGold}, {'y', pal::kGold},
            {'B', {36, 64, 196}}, {'b', {54, 112, 208}}, {'c', {72, 164, 224}}, {'l', {90, 214, 236}},
        };
        img.Stamp(0, 0, kIcon16, 16, palette, 8);
        return img;
    }
    Image img(size, size, kCyan);
    // The top quarter is kept for the flame: size 32 gives top 8 and a 24-pixel die.
    const int top = size / 4, body = size - top;
    Image die(body, body, kCyan);
    constexpr Rgb kMark = {1, 2, 3};  // stands in for the gradient until each row is known
    RoundPlate(die, 0, 0, body, body, size / 8, kMark, pal::kInk);
    for (int y = 0; y < body; ++y) {
        const Rgb row = Mix({36, 64, 196}, {90, 214, 236}, y * 256 / body);
        for (int x = 0; x < body; ++x) {
            // Only the marked fill is recoloured, so the ink rim stays. This must run before the
            // star is drawn over it.
            if (die.At(x, y) == kMark)
                die.Set(x, y, row);
        }
    }
    const Rgb ink = pal::kInk;
    Star(die, body / 2, body / 2 + 1, body * 3 / 8, body / 6, pal::kGold, &ink);
    img.Blit(die, (size - body) / 2, top, &kCyan);
    // The wick's flame above the die.
    const int cx = size / 2;
    // Drawn after the die because its lowest point, top + 1, overlaps the die's upper edge.
    const int flame[8] = {cx, 0, cx + size / 8, top - 2, cx, top + 1, cx - size / 8, top - 2};
    img.Polygon(flame, 4, pal::kOrange);
    img.Set(cx, top - 2, pal::kGold);
    img.Set(cx, top - 3, pal::kGold);
    img.Outline(cx - size / 8 - 1, 0, size / 4 + 3, top + 1, kCyan, pal::kInk);
    return img;
}

std::vector<uint8_t> MakeIconFile() {
    std::vector<uint8_t> out;
    auto u8 = [&](uint32_t v) { out.push_back(static_cast<uint8_t>(v)); };
    // Low byte first, as the ICO format requires; u32 builds on the same order.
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
        // Rows are stored bottom-up, which a positive bitmap height means; the mask below must
        // follow the same order.
        for (int y = s - 1; y >= 0; --y) {
            for (int x = 0; x < s; ++x) {
                Rgb c = picture.At(x, y);
                // The same cyan test sets the mask bits, so alpha and mask agree on every pixel.
                bool clear = c == kCyan;
                dib.push_back(clear ? 0 : c.b);
                dib.push_back(clear ? 0 : c.g);
                dib.push_back(clear ? 0 : c.r);
                dib.push_back(clear ? 0 : 255);
            }
        }
        // Mask rows hold one bit per pixel, padded to four bytes: 16 pixels take 4 bytes, 48 take
        // 8.
        const int maskStride = ((s + 31) / 32) * 4;
        for (int y = s - 1; y >= 0; --y) {
            std::vector<uint8_t> row(static_cast<size_t>(maskStride), 0);
            for (int x = 0; x < s; ++x) {
                // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1.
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
    // The first image starts after the 6-byte header and two 16-byte entries, at byte 38.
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
    // Must keep the order of the entries, as their offsets were summed in it.
    for (const std::vector<uint8_t>& dib : images) out.insert(out.end(), dib.begin(), dib.end());
    return out;
}
