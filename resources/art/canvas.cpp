/*
 * Draws shapes into a row-major array of RGB pixels and turns the finished picture into BMP bytes.
 * Writes reach the array by two routes: Fill clips its rectangle once and stores directly, Set
 * tests each pixel, and the other shapes build on one of them. Reads through At are unchecked, so
 * code that reads must keep its coordinates inside the picture. Shapes paint over what is there,
 * so order matters: Outline has to follow the drawing it surrounds.
 */
#include "resources/art/canvas.h"

#include <algorithm>
#include <cstdlib>

Rgb Mix(Rgb a, Rgb b, int t) {
    // The product is signed, so a falling channel works too; division drops the fraction: 0 to 255
    // at t = 128 gives 127.
    auto m = [t](int x, int y) { return static_cast<uint8_t>(x + ((y - x) * t) / 256); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Image::Image(int width, int height, Rgb fill)
    : w_(width), h_(height), px_(static_cast<size_t>(width) * height, fill) {}

void Image::Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_)
        px_[static_cast<size_t>(y) * w_ + x] = c;
}

void Image::Fill(int x, int y, int w, int h, Rgb c) {
    // A box wholly outside, or with no width or height, leaves an empty range and the loops don't
    // run.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, w_), y1 = std::min(y + h, h_);
    for (int j = y0; j < y1; ++j) {
        for (int i = x0; i < x1; ++i) px_[static_cast<size_t>(j) * w_ + i] = c;
    }
}

void Image::Frame(int x, int y, int w, int h, Rgb c, int t) {
    Fill(x, y, w, t, c);
    Fill(x, y + h - t, w, t, c);
    Fill(x, y, t, h, c);
    Fill(x + w - t, y, t, h, c);
}

// Bresenham's algorithm, with dy held negative so one error term serves both axes. Both ends are
// drawn.
void Image::Line(int x0, int y0, int x1, int y1, Rgb c) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Set(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests use the value from before either step, so x and y can move together. From
        // (0,0) to (2,1) err starts at 1 and the pixels are (0,0), (1,1), (2,1).
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Image::Disc(int cx, int cy, int r, Rgb c) {
    for (int j = -r; j <= r; ++j) {
        for (int i = -r; i <= r; ++i) {
            // r * r + r is close to (r + 0.5) squared, which rounds the rim: for r = 2 the limit
            // is 6, so offset (2,1) is in and (2,2) is out.
            if (i * i + j * j <= r * r + r)
                Set(cx + i, cy + j, c);
        }
    }
}

void Image::Ring(int cx, int cy, int r, Rgb c) {
    for (int j = -r; j <= r; ++j) {
        for (int i = -r; i <= r; ++i) {
            int d = i * i + j * j;
            // The lower bound is Disc's limit for r - 1, so the ring fits round that smaller disc
            // without gap or overlap.
            if (d <= r * r + r && d > (r - 1) * (r - 1) + (r - 1))
                Set(cx + i, cy + j, c);
        }
    }
}

void Image::Gradient(int x, int y, int w, int h, Rgb top, Rgb bottom) {
    // Dividing by h - 1 lets the last row reach t = 256, the exact bottom colour: five rows get 0,
    // 64, 128, 192, 256. A single row takes the top colour.
    for (int j = 0; j < h; ++j) Fill(x, y + j, w, 1, Mix(top, bottom, h > 1 ? j * 256 / (h - 1) : 0));
}

void Image::Polygon(const int* xy, int points, Rgb c) {
    int minY = h_, maxY = -1;
    for (int p = 0; p < points; ++p) {
        minY = std::min(minY, xy[2 * p + 1]);
        maxY = std::max(maxY, xy[2 * p + 1]);
    }
    for (int y = std::max(minY, 0); y <= std::min(maxY, h_ - 1); ++y) {
        // Vertices are whole numbers, so a scanline at a half never meets one, and horizontal
        // edges fail the crossing test before the division by by - ay.
        const double cy = y + 0.5;
        double xs[64];
        int n = 0;
        for (int p = 0; p < points && n < 64; ++p) {
            int q = (p + 1) % points;
            double ax = xy[2 * p], ay = xy[2 * p + 1], bx = xy[2 * q], by = xy[2 * q + 1];
            if ((ay <= cy) != (by <= cy))
                xs[n++] = ax + (cy - ay) * (bx - ax) / (by - ay);
        }
        std::sort(xs, xs + n);
        for (int k = 0; k + 1 < n; k += 2) {
            // Starts a little early and lets the test below reject pixels left of the span.
            // Crossings at 2.0 and 5.0 fill columns 2, 3 and 4.
            for (int x = static_cast<int>(xs[k] - 0.5) - 1; x + 0.5 < xs[k + 1]; ++x) {
                if (x + 0.5 >= xs[k])
                    Set(x, y, c);
            }
        }
    }
}

void Image::Blit(const Image& src, int x, int y, const Rgb* key) {
    for (int j = 0; j < src.h_; ++j) {
        for (int i = 0; i < src.w_; ++i) {
            Rgb c = src.At(i, j);
            if (key != nullptr && c == *key)
                continue;
            Set(x + i, y + j, c);
        }
    }
}

void Image::Stamp(int x, int y, const char* const* rows, int rowCount, const PaletteEntry* palette,
                  int paletteSize, int scale) {
    for (int j = 0; j < rowCount; ++j) {
        // Rows end at their own terminator, so they may differ in length.
        for (int i = 0; rows[j][i] != '\0'; ++i) {
            char s = rows[j][i];
            if (s == ' ' || s == '.')
                continue;
            // The first matching entry wins; a symbol missing from the palette paints nothing.
            for (int p = 0; p < paletteSize; ++p) {
                if (palette[p].symbol == s) {
                    Fill(x + i * scale, y + j * scale, scale, scale, palette[p].colour);
                    break;
                }
            }
        }
    }
}

void Image::Outline(int x, int y, int w, int h, Rgb ground, Rgb c) {
    // The mask is taken before anything is drawn; otherwise fresh outline pixels would count as
    // solid and the line would spread.
    std::vector<uint8_t> solid(static_cast<size_t>(w) * h, 0);
    auto inside = [&](int i, int j) {
        int px = x + i, py = y + j;
        return i >= 0 && j >= 0 && i < w && j < h && px >= 0 && py >= 0 && px < w_ && py < h_;
    };
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (inside(i, j) && !(At(x + i, y + j) == ground))
                solid[static_cast<size_t>(j) * w + i] = 1;
        }
    }
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (!inside(i, j) || solid[static_cast<size_t>(j) * w + i])
                continue;
            bool edge = false;
            for (int d = 0; d < 4 && !edge; ++d) {
                // Right, left, down, up: a pixel touching the shape only at a corner stays
                // unmarked.
                int ni = i + (d == 0) - (d == 1), nj = j + (d == 2) - (d == 3);
                edge = ni >= 0 && nj >= 0 && ni < w && nj < h && solid[static_cast<size_t>(nj) * w + ni];
            }
            if (edge)
                Set(x + i, y + j, c);
        }
    }
}

std::vector<uint8_t> EncodeBmp(const Image& image) {
    const int w = image.width(), h = image.height();
    // Rounds up to a multiple of 4: 5 pixels take 15 bytes, padded to 16.
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t pixelBytes = static_cast<uint32_t>(stride) * h;
    const uint32_t offset = 14 + 40;
    std::vector<uint8_t> out;
    out.reserve(offset + pixelBytes);
    // Bytes go out low first, as BMP requires, whatever the host's byte order.
    auto u16 = [&](uint32_t v) {
        out.push_back(v & 0xFF);
        out.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(offset + pixelBytes);
    u32(0);
    u32(offset);
    u32(40);
    u32(static_cast<uint32_t>(w));
    u32(static_cast<uint32_t>(h));  // positive: bottom-up
    u16(1);
    u16(24);
    u32(0);  // BI_RGB
    u32(pixelBytes);
    u32(2835);  // 72 dpi
    u32(2835);
    u32(0);
    u32(0);
    // Last row first, to match the positive height in the header.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            Rgb c = image.At(x, y);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (int p = w * 3; p < stride; ++p) out.push_back(0);
    }
    return out;
}
