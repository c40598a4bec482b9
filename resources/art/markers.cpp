#include <cmath>
#include <iterator>

#include "resources/art/characters.h"
#include "resources/art/pictures.h"
#include "resources/art/style.h"
#include "resources/manifest.h"

namespace {

// An arrow pointing up, centred on (0, 0), as a polygon a person can read.
constexpr int kArrow[][2] = {{0, -10}, {8, -2}, {3, -2}, {3, 9}, {-3, 9}, {-3, -2}, {-8, -2}};

// Draws the arrow turned by eighths of a turn clockwise (0 up, 2 right, 4 down, 6 left).
void Arrow(Image& sheet, int cellX, int cellY, int eighths, Rgb fill) {
    Image cell(kSheetCellWidth, kSheetCellHeight, kCyan);
    const double a = eighths * 3.14159265358979 / 4;
    const double c = std::cos(a), s = std::sin(a);
    int pts[2 * std::size(kArrow)];
    for (size_t i = 0; i < std::size(kArrow); ++i) {
        const double x = kArrow[i][0], y = kArrow[i][1];
        pts[2 * i] = 11 + static_cast<int>(std::lround(x * c - y * s));
        pts[2 * i + 1] = 14 + static_cast<int>(std::lround(x * s + y * c));
    }
    cell.Polygon(pts, static_cast<int>(std::size(kArrow)), fill);
    cell.Outline(0, 0, kSheetCellWidth, kSheetCellHeight, kCyan, pal::kInk);
    sheet.Blit(cell, cellX, cellY);
}

}  // namespace

Image DrawMarkerSheet() {
    Image sheet(kSheetSize, kSheetSize, kWhite);
    sheet.Fill(0, 0, kSheetColumns * kSheetCellWidth, kSheetRows * kSheetCellHeight, kCyan);
    // Row 0: up, right, down, left; row 1: up-left, up-right, down-right, down-left. White, then yellow.
    constexpr int kStraight[4] = {0, 2, 4, 6};
    constexpr int kDiagonal[4] = {7, 1, 3, 5};
    for (int k = 0; k < 4; ++k) {
        for (int lit = 0; lit < 2; ++lit) {
            const Rgb fill = lit ? pal::kGold : pal::kWhite;
            Arrow(sheet, (k + 4 * lit) * kSheetCellWidth, 0, kStraight[k], fill);
            Arrow(sheet, (k + 4 * lit) * kSheetCellWidth, kSheetCellHeight, kDiagonal[k], fill);
        }
    }
    for (int row = 2; row < 7; ++row) {
        DrawHopRow(sheet, row * kSheetCellHeight, row == 6 ? kSharedShieldFigure : row - 2, row == 6);
    }
    return sheet;
}
