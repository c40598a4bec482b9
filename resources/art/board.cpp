#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "resources/art/font.h"
#include "resources/art/icons.h"
#include "resources/art/pictures.h"
#include "resources/art/style.h"

namespace {

// What lies on each of the 40 squares, by square number.
constexpr int kKinds[40] = {0,  1, 8, 8,  12, 11, 2, 9, 21, 13, 20, 4, 22, 8,  15, 11, 3, 9,  10, 14,
                            20, 5, 9, 23, 16, 11, 6, 9, 10, 17, 20, 7, 8,  10, 18, 11, 7, 10, 10, 19};

struct Box {
    int x, y, w, h;
};

// Square 0 at the bottom right, numbers rising clockwise on screen.
Box SquareBox(int s) {
    const int side = s / 10, k = s % 10;
    if (k == 0)
        return {(side == 0 || side == 3) ? 420 : 0, (side == 0 || side == 1) ? 420 : 0, 60, 60};
    switch (side) {
        case 0:
            return {420 - 40 * k, 420, 40, 60};
        case 1:
            return {0, 420 - 40 * k, 60, 40};
        case 2:
            return {20 + 40 * k, 0, 40, 60};
        default:
            return {420, 20 + 40 * k, 60, 40};
    }
}

Rgb TileColour(int kind) {
    if (kind >= 1 && kind <= 6)
        return pal::kFormTint[kind];
    switch (kind) {
        case 0:
            return {140, 210, 110};
        case 7:
            return {220, 120, 110};
        case 8:
            return {250, 236, 170};
        case 9:
            return {150, 190, 240};
        case 10:
            return {210, 170, 230};
        case 11:
            return {160, 224, 230};
        case 20:
            return {244, 176, 170};
        case 21:
        case 22:
            return {250, 200, 140};
        case 23:
            return {236, 170, 210};
        default:  // trophy squares
            return {252, 244, 214};
    }
}

}  // namespace

int BoardSquareKind(int square) {
    return kKinds[square];
}

void DrawSquareFace(Image& img, int x, int y, int w, int h, int kind, int trophy, bool captions) {
    const Rgb tile = TileColour(kind);
    Plate(img, x, y, w, h, tile);
    const bool tall = h >= w;  // icon above caption; otherwise icon beside caption
    const int iconX = tall ? x + (w - 32) / 2 : x + 3;
    const int iconY = tall ? y + 4 : y + (h - 32) / 2;
    const int capX = tall ? x + w / 2 : x + 35 + (w - 35) / 2;
    const int capY = tall ? y + 42 : y + h / 2 - 4;
    auto caption = [&](const char* text) {
        if (captions && (tall || TextWidth(text) <= w - 36))
            DrawTextCentred(img, capX, capY, text, pal::kInk);
    };
    if (kind >= 12 && kind <= 19) {
        img.Frame(x + 2, y + 2, w - 4, h - 4, pal::kGold);
        DrawTrophyIcon(img, iconX, iconY, trophy, 2);
        // The badge of the form that wins it without a roll.
        const int form = kind == 18 ? 0 : kind == 19 ? -1 : kind - 11;
        if (!captions) {
        } else if (form > 0) {
            DrawItemIcon(img, capX - 8, capY - 4, form);
        } else {
            caption(form < 0 ? "free" : "4-6");
        }
        return;
    }
    if (kind >= 1 && kind <= 6) {
        DrawItemIcon(img, iconX, iconY, kind, 2);
        caption(kFormNames[kind]);
        return;
    }
    switch (kind) {
        case 7:
            DrawEmblem(img, iconX, iconY, Emblem::kHazard, 2);
            caption("ouch");
            break;
        case 8:
            DrawCoinIcon(img, iconX, iconY, 2);
            caption("coin");
            break;
        case 9:
            DrawEmblem(img, iconX, iconY, Emblem::kChance, 2);
            break;
        case 10:
            DrawEmblem(img, iconX, iconY, Emblem::kDuel, 2);
            caption("duel");
            break;
        case 11:
            DrawEmblem(img, iconX, iconY, Emblem::kShortcut, 2);
            caption("+20");
            break;
        case 21:
            DrawEmblem(img, iconX, iconY, Emblem::kBack, 2);
            caption("to 2");
            break;
        case 22:
            DrawEmblem(img, iconX, iconY, Emblem::kBack, 2);
            caption("to 7");
            break;
        case 23:
            DrawEmblem(img, iconX, iconY, Emblem::kRandomJump, 2);
            caption("jump");
            break;
        default:
            break;
    }
}

void DrawSquareTile(Image& img, int x, int y, int kind, int trophy) {
    Plate(img, x, y, 36, 36, TileColour(kind));
    if (kind >= 12 && kind <= 19) {
        img.Frame(x + 2, y + 2, 32, 32, pal::kGold);
        DrawTrophyIcon(img, x + 2, y + 1, trophy, 2);
        const int form = kind == 19 || kind == 18 ? 0 : kind - 11;
        if (form > 0) {
            img.Fill(x + 21, y + 21, 14, 14, TileColour(kind));
            img.Frame(x + 20, y + 20, 16, 16, pal::kInk);
            Image badge(16, 16, TileColour(kind));
            DrawItemIcon(badge, 0, 0, form);
            for (int j = 0; j < 14; ++j) {
                for (int i = 0; i < 14; ++i) img.Set(x + 21 + i, y + 21 + j, badge.At(i + 1, j + 1));
            }
        }
        return;
    }
    if (kind == 0) {
        DrawEmblem(img, x + 2, y + 2, Emblem::kStart, 2);
    } else if (kind == 20) {
        DrawEmblem(img, x + 2, y + 2, Emblem::kGift, 2);
    } else {
        DrawSquareFace(img, x, y, 36, 36, kind, trophy, false);
    }
}

namespace {

// Tiny deterministic scatter for grass tufts, trees and waves.
struct Scatter {
    uint32_t state;
    int Next(int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<uint32_t>(n));
    }
};

void Pine(Image& img, int x, int y) {
    const int tri[6] = {x, y - 16, x - 7, y, x + 7, y};
    img.Polygon(tri, 3, pal::kPine);
    const int top[6] = {x, y - 20, x - 5, y - 8, x + 5, y - 8};
    img.Polygon(top, 3, pal::kLeaf);
    img.Fill(x - 1, y, 3, 4, pal::kDarkBrown);
}

void Mountain(Image& img, int x, int y, int size) {
    const int tri[6] = {x, y - size, x - size, y, x + size, y};
    img.Polygon(tri, 3, pal::kStone);
    const int shade[6] = {x, y - size, x + size, y, x + size / 3, y};
    img.Polygon(shade, 3, Darker(pal::kStone, 50));
    const int cap[6] = {x, y - size, x - size / 3, y - size * 2 / 3, x + size / 3, y - size * 2 / 3};
    img.Polygon(cap, 3, pal::kWhite);
}

// Inside the ring: the meadow by the bottom row, the wood up the left side, the peaks along the top
// and the lake down the right, meeting at a stone plaza in the middle, where the duel card pops up.
void DrawRegions(Image& img) {
    const int cx = 240, cy = 240;
    // Which land a point belongs to: 0 meadow, 1 wood, 2 highlands, 3 lake, with wavy borders.
    auto region = [&](int x, int y) {
        const double wobble = 5.0 * std::sin((x + y) / 14.0) + 3.0 * std::sin((x - y) / 9.0);
        const double dx = x - cx + wobble, dy = y - cy - wobble;
        if (dy >= std::abs(dx))
            return 0;
        if (-dx >= std::abs(dy))
            return 1;
        if (-dy >= std::abs(dx))
            return 2;
        return 3;
    };
    for (int y = 60; y < 420; ++y) {
        for (int x = 60; x < 420; ++x) {
            Rgb c;
            switch (region(x, y)) {
                case 0:
                    c = ((x / 4 + y / 4) % 7 == 0) ? Lighter(pal::kGrass, 30) : pal::kGrass;
                    break;
                case 1:
                    c = Mix(pal::kLeaf, pal::kGrass, ((x * 7 + y * 3) % 11 == 0) ? 140 : 60);
                    break;
                case 2:
                    c = ((x + 2 * y) % 9 == 0) ? Darker(pal::kTan, 30) : pal::kTan;
                    break;
                default:
                    c = ((y / 3) % 5 == 0 && (x / 6) % 3 == 0) ? Lighter(pal::kWater, 60) : pal::kWater;
                    break;
            }
            img.Set(x, y, c);
        }
    }
    // A darker seam where two lands meet; the lake gets a sandy shore instead.
    for (int y = 60; y < 419; ++y) {
        for (int x = 60; x < 419; ++x) {
            const int here = region(x, y), right = region(x + 1, y), below = region(x, y + 1);
            if (here == right && here == below)
                continue;
            const bool shore = here == 3 || right == 3 || below == 3;
            const Rgb seam = shore ? Rgb{232, 214, 160} : Darker(img.At(x, y), 50);
            img.Set(x, y, seam);
            if (shore)
                img.Set(x + 1, y + 1, seam);
        }
    }
    Scatter rng{20240611u};
    // Meadow flowers.
    for (int i = 0; i < 90; ++i) {
        const int x = 70 + rng.Next(340), y = 300 + rng.Next(112);
        if (y - cy < std::abs(x - cx) + 8)
            continue;
        const Rgb petals[3] = {pal::kWhite, pal::kGold, pal::kPink};
        img.Set(x, y, petals[i % 3]);
        img.Set(x + 1, y, petals[i % 3]);
        img.Set(x, y + 1, pal::kLeaf);
    }
    // The wood.
    for (int i = 0; i < 60; ++i) {
        const int x = 72 + rng.Next(150), y = 90 + rng.Next(310);
        if (cx - x < std::abs(y - cy) + 16)
            continue;
        Pine(img, x, y);
    }
    // Peaks.
    constexpr int kPeaks[7][3] = {{110, 150, 34}, {160, 140, 44}, {215, 150, 30}, {270, 146, 40},
                                  {330, 150, 36}, {380, 148, 28}, {240, 118, 26}};
    for (const auto& p : kPeaks) Mountain(img, p[0], p[1], p[2]);
    // Ripples and reeds on the lake.
    for (int i = 0; i < 50; ++i) {
        const int x = 270 + rng.Next(140), y = 80 + rng.Next(320);
        if (x - cx < std::abs(y - cy) + 10)
            continue;
        img.HLine(x, y, 5, Lighter(pal::kWater, 90));
    }
    // An island with a tree, and a boat.
    img.Disc(350, 330, 12, Rgb{232, 214, 160});
    img.Disc(350, 330, 10, pal::kGrass);
    Pine(img, 350, 332);
    const int hull[8] = {330, 170, 352, 170, 347, 176, 335, 176};
    img.Polygon(hull, 4, pal::kBrown);
    img.VLine(341, 158, 12, pal::kDarkBrown);
    const int sail[6] = {342, 158, 350, 168, 342, 168};
    img.Polygon(sail, 3, pal::kPaper);
    // Paths from each side to the plaza.
    const Rgb path = {226, 200, 150};
    img.Fill(232, 265, 16, 155, path);
    img.Fill(60, 232, 155, 16, path);
    img.Fill(232, 60, 16, 155, path);
    img.Fill(265, 232, 155, 16, path);
    for (int k = 0; k < 155; k += 10) {
        img.HLine(234, 268 + k, 4, Darker(path, 30));
        img.VLine(64 + k, 234, 4, Darker(path, 30));
        img.HLine(242, 64 + k, 4, Darker(path, 30));
        img.VLine(270 + k, 242, 4, Darker(path, 30));
    }
    // The plaza: a plinth framing the 50 x 50 duel card at (215, 215).
    img.Disc(cx, cy, 44, Darker(path, 20));
    img.Disc(cx, cy, 42, path);
    Plate(img, 209, 209, 62, 62, pal::kStone);
    img.Fill(213, 213, 54, 54, pal::kInk);
    img.Fill(214, 214, 52, 52, Darker(pal::kStone, 40));
    DrawTextCentred(img, cx, cy - 4, "duel", Lighter(pal::kStone, 40));
    // Name of the land, clear of the markers along the top row.
    RoundPlate(img, 170, 94, 140, 22, 4, pal::kPaper);
    DrawTextCentred(img, cx, 98, "Tumblewick", pal::kInk, 2);
}

void DrawStartCorner(Image& img, Box b) {
    Plate(img, b.x, b.y, b.w, b.h, TileColour(0));
    DrawText(img, b.x + 8, b.y + 5, "START", pal::kInk);
    DrawEmblem(img, b.x + 14, b.y + 15, Emblem::kStart, 2);
    DrawText(img, b.x + 18, b.y + 48, "+100", pal::kInk);
}

void DrawItemCorner(Image& img, Box b, int which) {
    constexpr Rgb kGrounds[3] = {{244, 176, 170}, {236, 196, 150}, {176, 206, 240}};
    Plate(img, b.x, b.y, b.w, b.h, kGrounds[which]);
    // Each corner has its own border of dots, so the three draw squares stay apart at a glance.
    constexpr Rgb kDots[3] = {pal::kGold, pal::kGrass, pal::kPurple};
    for (int k = 4; k < 56; k += 6) {
        img.Set(b.x + k, b.y + 3, kDots[which]);
        img.Set(b.x + k, b.y + 56, kDots[which]);
        img.Set(b.x + 3, b.y + k, kDots[which]);
        img.Set(b.x + 56, b.y + k, kDots[which]);
    }
    DrawEmblem(img, b.x + 14, b.y + 6, Emblem::kGift, 2);
    DrawTextCentred(img, b.x + 30, b.y + 44, "ITEM", pal::kInk);
}

}  // namespace

Image DrawBoardPicture() {
    Image img(480, 480, pal::kInk);
    DrawRegions(img);
    for (int s = 0; s < 40; ++s) {
        const Box b = SquareBox(s);
        if (s == 0) {
            DrawStartCorner(img, b);
        } else if (s % 10 == 0) {
            DrawItemCorner(img, b, s / 10 - 1);
        } else {
            DrawSquareFace(img, b.x, b.y, b.w, b.h, kKinds[s], (s - 4) / 5, true);
        }
    }
    return img;
}
