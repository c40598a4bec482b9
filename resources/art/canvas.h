// A plain RGB picture to draw into, and the few shapes every picture is made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb kCyan = {0, 255, 255};  // see-through in texture sheets
constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kBlack = {0, 0, 0};

// Linear mix: t = 0 gives a, t = 256 gives b.
Rgb Mix(Rgb a, Rgb b, int t);

class Image {
public:
    Image(int width, int height, Rgb fill = kBlack);

    int width() const { return w_; }
    int height() const { return h_; }
    Rgb At(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    // Every drawing call clips to the picture, so shapes may hang over the edges.
    void Set(int x, int y, Rgb c);
    void Fill(int x, int y, int w, int h, Rgb c);
    void Frame(int x, int y, int w, int h, Rgb c, int thickness = 1);
    void HLine(int x, int y, int w, Rgb c) { Fill(x, y, w, 1, c); }
    void VLine(int x, int y, int h, Rgb c) { Fill(x, y, 1, h, c); }
    void Line(int x0, int y0, int x1, int y1, Rgb c);
    void Disc(int cx, int cy, int r, Rgb c);
    void Ring(int cx, int cy, int r, Rgb c);
    // Vertical gradient from top colour to bottom colour.
    void Gradient(int x, int y, int w, int h, Rgb top, Rgb bottom);
    // Filled polygon by even-odd rule over pixel centres.
    void Polygon(const int* xy, int points, Rgb c);
    // Copies src's pixels, skipping any equal to key when one is given.
    void Blit(const Image& src, int x, int y, const Rgb* key = nullptr);
    // A small picture written as rows of characters, one colour per character, ' ' and '.' left alone.
    struct PaletteEntry {
        char symbol;
        Rgb colour;
    };
    void Stamp(int x, int y, const char* const* rows, int rowCount, const PaletteEntry* palette,
               int paletteSize, int scale = 1);
    // One-pixel outline in c around every pixel that differs from ground, inside the box.
    void Outline(int x, int y, int w, int h, Rgb ground, Rgb c);

    const std::vector<Rgb>& pixels() const { return px_; }

private:
    int w_, h_;
    std::vector<Rgb> px_;
};

// A complete 24-bit bottom-up BMP file: BITMAPFILEHEADER, BITMAPINFOHEADER, rows padded to 4 bytes.
std::vector<uint8_t> EncodeBmp(const Image& image);
