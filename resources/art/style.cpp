/*
 * Draws bevelled boxes, boxes with stepped corners, stars and thick lines from the primitives of
 * Image. Nothing is kept between calls; the picture passed in is all that changes. Later strokes
 * cover earlier ones, so the order of calls decides how edges look.
 */
#include "resources/art/style.h"

#include <algorithm>
#include <cmath>

Rgb Lighter(Rgb c, int amount) {
    return Mix(c, pal::kWhite, amount);
}
Rgb Darker(Rgb c, int amount) {
    return Mix(c, pal::kInk, amount);
}

void Plate(Image& img, int x, int y, int w, int h, Rgb face) {
    img.Fill(x, y, w, h, face);
    img.HLine(x + 1, y + 1, w - 2, Lighter(face, 90));
    img.VLine(x + 1, y + 1, h - 2, Lighter(face, 90));
    // The dark edges follow the light ones and so own the corners they share, top right and bottom
    // left.
    img.HLine(x + 1, y + h - 2, w - 2, Darker(face, 60));
    img.VLine(x + w - 2, y + 1, h - 2, Darker(face, 60));
    img.Frame(x, y, w, h, pal::kInk);
}

void RoundPlate(Image& img, int x, int y, int w, int h, int r, Rgb face, Rgb outline) {
    // How far row j is set in from each side: with h = 10 and r = 3, rows 0 to 2 give 3, 2, 1 and
    // rows 7 to 9 give 1, 2, 3.
    auto inset = [&](int j) {
        if (j < 0 || j >= h)
            return w;
        if (j < r)
            return r - j;
        if (j >= h - r)
            return j - (h - r - 1);
        return 0;
    };
    for (int j = 0; j < h; ++j) img.HLine(x + inset(j), y + j, w - 2 * inset(j), outline);
    for (int j = 1; j < h - 1; ++j) {
        // The widest inset of the three neighbouring rows keeps a pixel of outline above and below
        // the face at the steps too.
        const int in = std::max(inset(j - 1), std::max(inset(j), inset(j + 1))) + 1;
        img.HLine(x + in, y + j, w - 2 * in, face);
    }
}

void Star(Image& img, int cx, int cy, int outer, int inner, Rgb fill, const Rgb* outline) {
    int pts[20];
    for (int i = 0; i < 10; ++i) {
        const double a = -3.14159265358979 / 2 + i * 3.14159265358979 / 5;
        const int r = (i % 2 == 0) ? outer : inner;
        pts[2 * i] = cx + static_cast<int>(std::lround(r * std::cos(a)));
        pts[2 * i + 1] = cy + static_cast<int>(std::lround(r * std::sin(a)));
    }
    // Two spare pixels a side leave room for the outline: outer = 10 gives a 25-pixel square with
    // its centre at 12.
    const int x0 = cx - outer - 2, y0 = cy - outer - 2, side = 2 * outer + 5;
    if (outline != nullptr) {
        // Draw on a scratch ground so the outline can be traced round the star alone.
        Image scratch(side, side, kCyan);
        int local[20];
        for (int i = 0; i < 10; ++i) local[2 * i] = pts[2 * i] - x0, local[2 * i + 1] = pts[2 * i + 1] - y0;
        scratch.Polygon(local, 10, fill);
        scratch.Outline(0, 0, side, side, kCyan, *outline);
        img.Blit(scratch, x0, y0, &kCyan);
    } else {
        img.Polygon(pts, 10, fill);
    }
}

void ThickLine(Image& img, int x0, int y0, int x1, int y1, int t, Rgb c) {
    // Offsets run from -1 to 1 for t = 3 and from -2 to 1 for t = 4.
    for (int dy = -(t / 2); dy < t - t / 2; ++dy) {
        for (int dx = -(t / 2); dx < t - t / 2; ++dx) img.Line(x0 + dx, y0 + dy, x1 + dx, y1 + dy, c);
    }
}
