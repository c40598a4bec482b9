// Writes the window icon (icon group 140) as PNG files in the sizes desktops
// look for: tumblewick-icons DIR makes DIR/<n>x<n>/apps/tumblewick.png.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "tools/common/png.h"

namespace {

struct Rgba {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

uint32_t Read32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The largest image of the icon file: a DIB of 24 or 32 bits with its mask.
bool LargestImage(const ResourceBytes& ico, Rgba* out) {
    if (ico.size < 6 || Read16(ico.data + 2) != 1)
        return false;
    int count = Read16(ico.data + 4);
    int best = -1, bestSize = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = ico.data + 6 + 16 * i;
        if (6 + 16 * (i + 1) > static_cast<int>(ico.size))
            return false;
        int size = e[0] == 0 ? 256 : e[0];
        if (size > bestSize)
            bestSize = size, best = i;
    }
    if (best < 0)
        return false;
    const uint8_t* e = ico.data + 6 + 16 * best;
    uint32_t length = Read32(e + 8), offset = Read32(e + 12);
    if (offset + length > ico.size || length < 40)
        return false;
    const uint8_t* dib = ico.data + offset;
    int w = static_cast<int32_t>(Read32(dib + 4));
    int h = static_cast<int32_t>(Read32(dib + 8)) / 2;
    int bits = Read16(dib + 14);
    if (w <= 0 || h <= 0 || (bits != 24 && bits != 32))
        return false;
    int stride = ((w * bits / 8) + 3) & ~3;
    int maskStride = ((w + 31) / 32) * 4;
    const uint8_t* colour = dib + Read32(dib);
    const uint8_t* mask = colour + stride * h;
    if (mask + maskStride * h > ico.data + offset + length)
        return false;
    out->width = w;
    out->height = h;
    out->pixels.assign(w * h, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = colour + (h - 1 - y) * stride;
        const uint8_t* mrow = mask + (h - 1 - y) * maskStride;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + x * (bits / 8);
            uint32_t a = bits == 32 ? p[3] : 255;
            if (mrow[x / 8] & (0x80 >> (x % 8)))
                a = 0;
            out->pixels[y * w + x] = (a << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
        }
    }
    return true;
}

Rgba Scaled(const Rgba& source, int size) {
    Rgba out;
    out.width = out.height = size;
    out.pixels.resize(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            out.pixels[y * size + x] =
                source.pixels[(y * source.height / size) * source.width + x * source.width / size];
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tumblewick-icons DIR\n");
        return 2;
    }
    ResourceBytes ico{};
    Rgba icon;
    if (!FindEmbeddedResource(kResourceIcon, 140, &ico) || !LargestImage(ico, &icon)) {
        std::fprintf(stderr, "tumblewick-icons: the icon resource is missing or unreadable\n");
        return 1;
    }
    for (int size : {16, 32, 48, 64, 128, 256}) {
        std::filesystem::path dir =
            std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(dir);
        Rgba scaled = Scaled(icon, size);
        std::vector<uint8_t> rgba;
        for (uint32_t p : scaled.pixels)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                     static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
        if (!WritePng((dir / "tumblewick.png").string(), size, size, rgba, 4)) {
            std::fprintf(stderr, "tumblewick-icons: cannot write %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}
