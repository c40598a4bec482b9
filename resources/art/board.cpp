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

// One colour family per kind of square, far apart in hue or lightness, so a square is known before its
// emblem is read: Start green, the form squares pearl (each with its form's own colour behind the
// emblem), thorns red, coins yellow, luck blue, duels purple, the leap teal, trophies navy with gold,
// the item corners wood brown, the way back orange, the jump magenta.
Rgb TileColour(int kind) {
    if (kind >= 1 && kind <= 6)
        return {238, 238, 244};
    switch (kind) {
        case 0:
            return {96, 190, 96};
        case 7:
            return {222, 84, 72};
        case 8:
            return {248, 210, 70};
        case 9:
            return {96, 150, 232};
        case 10:
            return {168, 110, 214};
        case 11:
            return {64, 190, 180};
        case 20:
            return {176, 120, 76};
        case 21:
        case 22:
            return {240, 140, 60};
        case 23:
            return {226, 100, 180};
        default:  // trophy squares
            return {52, 60, 120};
    }
}

// Captions on the board are the very words the help page of the squares begins its lines with.
const char* Caption(int kind) {
    if (kind >= 1 && kind <= 6)
        return kFormNames[kind];
    switch (kind) {
        case 7:
            return "ouch";
        case 8:
            return "coin";
        case 9:
            return "luck";
        case 10:
            return "duel";
        case 11:
            return "+20";
        case 21:
            return "to 2";
        case 22:
            return "to 7";
        case 23:
            return "jump";
        default:
            return nullptr;
    }
}

// Lettering that reads on the square: ink on light grounds, paper on the dark trophy squares.
Rgb CaptionInk(int kind) {
    return (kind >= 12 && kind <= 19) ? pal::kPaper : pal::kInk;
}

}  // namespace

int BoardSquareKind(int square) {
    return kKinds[square];
}

namespace {

// Where tokens stand on every square, from the square's top-left: four tokens side by side, each
// drawn four pixels right of the one before, with their shadows. Nothing but plain ground goes there,
// so a token never has to be told apart from a picture under it.
constexpr int kStandX = 2, kStandY = 2, kStandW = 37, kStandH = 31;

// The ground the tokens stand on: the square's own colour, paler, so every outline reads against it and
// the family still shows; a dark square is paled further.
Rgb StandColour(Rgb tile) {
    Rgb c = Mix(tile, pal::kWhite, 120);
    for (int t = 140; c.r + c.g + c.b < 3 * 180 && t <= 256; t += 16) c = Mix(tile, pal::kWhite, t);
    return c;
}

// The part of a square left for its pictures: under the stand on squares deeper than wide, right of
// it on the others.
Box IconField(int x, int y, int w, int h) {
    if (h >= w)
        return {x + 2, y + kStandY + kStandH, w - 4, h - kStandY - kStandH - 2};
    return {x + kStandX + kStandW, y + 2, w - kStandX - kStandW - 2, h - 4};
}

void Stand(Image& img, int x, int y, Rgb tile) {
    img.Fill(x + kStandX, y + kStandY, kStandW, kStandH, StandColour(tile));
}

}  // namespace

void DrawSquareFace(Image& img, int x, int y, int w, int h, int kind, int trophy) {
    const Rgb tile = TileColour(kind);
    Plate(img, x, y, w, h, tile);
    const bool trophySquare = kind >= 12 && kind <= 19;
    if (trophySquare)
        img.Frame(x + 1, y + 1, w - 2, h - 2, pal::kGold);
    Stand(img, x, y, tile);
    const Box f = IconField(x, y, w, h);
    const bool tall = h >= w;
    const Rgb ink = CaptionInk(kind);
    // One 16 x 16 emblem with an optional caption below it, the pair centred in the field; a caption
    // too wide for the field is left out.
    auto place = [&](auto&& draw, const char* text) {
        const bool fits = text != nullptr && TextWidth(text) <= f.w;
        const int height = fits ? 16 + 1 + kFontAscent : 16;
        const int top = f.y + (f.h - height) / 2;
        draw(f.x + (f.w - 16) / 2, top);
        if (fits)
            DrawTextCentred(img, f.x + f.w / 2, top + 17, text, ink);
    };
    if (trophySquare) {
        // The badge of the form that wins it without a roll.
        const int form = kind == 18 ? 0 : kind == 19 ? -1 : kind - 11;
        if (form > 0) {
            // Trophy and badge side by side under the stand, one above the other beside it; the badge
            // sits on its form's colour, as on the form's own square.
            const int gap = 2;
            const int tx = tall ? f.x + (f.w - 32 - gap) / 2 : f.x + (f.w - 16) / 2;
            const int ty = tall ? f.y + (f.h - 16) / 2 : f.y + (f.h - 32 - gap) / 2;
            DrawTrophyIcon(img, tx, ty, trophy);
            const int bx = tall ? tx + 16 + gap : tx, by = tall ? ty : ty + 16 + gap;
            img.Fill(bx, by, 16, 16, pal::kFormTint[form]);
            DrawItemIcon(img, bx, by, form);
        } else {
            place([&](int ix, int iy) { DrawTrophyIcon(img, ix, iy, trophy); }, form < 0 ? "free" : "4-6");
        }
        return;
    }
    if (kind >= 1 && kind <= 6) {
        // The form's own colour behind its emblem, the same tile its panel figure stands on.
        place(
            [&](int ix, int iy) {
                img.Fill(ix, iy, 16, 16, pal::kFormTint[kind]);
                DrawItemIcon(img, ix, iy, kind);
            },
            Caption(kind));
        return;
    }
    auto emblem = [&](Emblem e) {
        place([&](int ix, int iy) { DrawEmblem(img, ix, iy, e); }, Caption(kind));
    };
    switch (kind) {
        case 7:
            emblem(Emblem::kHazard);
            break;
        case 8:
            place([&](int ix, int iy) { DrawCoinIcon(img, ix, iy); }, Caption(kind));
            break;
        case 9:
            emblem(Emblem::kChance);
            break;
        case 10:
            emblem(Emblem::kDuel);
            break;
        case 11:
            emblem(Emblem::kShortcut);
            break;
        case 21:
        case 22:
            emblem(Emblem::kBack);
            break;
        case 23:
            emblem(Emblem::kRandomJump);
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
            img.Fill(x + 21, y + 21, 14, 14, pal::kFormTint[form]);
            img.Frame(x + 20, y + 20, 16, 16, pal::kInk);
            Image badge(16, 16, pal::kFormTint[form]);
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
    } else if (kind >= 1 && kind <= 6) {
        img.Fill(x + 2, y + 2, 32, 32, pal::kFormTint[kind]);
        DrawItemIcon(img, x + 2, y + 2, kind, 2);
    } else {
        constexpr struct {
            int kind;
            Emblem emblem;
        } kEmblems[] = {{7, Emblem::kHazard},     {9, Emblem::kChance}, {10, Emblem::kDuel},
                        {11, Emblem::kShortcut},  {21, Emblem::kBack},  {22, Emblem::kBack},
                        {23, Emblem::kRandomJump}};
        if (kind == 8)
            DrawCoinIcon(img, x + 2, y + 2, 2);
        for (const auto& e : kEmblems) {
            if (e.kind == kind)
                DrawEmblem(img, x + 2, y + 2, e.emblem, 2);
        }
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

// Hash noise for grounds: speckles with no grid a eye could find.
uint32_t Noise(int x, int y, uint32_t salt) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + salt;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

void Mountain(Image& img, int x, int y, int size, Scatter& rng) {
    const int tri[6] = {x, y - size, x - size, y, x + size, y};
    img.Polygon(tri, 3, pal::kStone);
    const int shade[6] = {x, y - size, x + size, y, x + size / 3, y};
    img.Polygon(shade, 3, Darker(pal::kStone, 50));
    const int cap[6] = {x, y - size, x - size / 3, y - size * 2 / 3, x + size / 3, y - size * 2 / 3};
    img.Polygon(cap, 3, pal::kWhite);
    // Foothills and scree along the foot, so the mountain stands in the land rather than on a ruler.
    for (int fx = x - size - 2; fx <= x + size + 2; fx += 3 + rng.Next(4)) {
        const int r = 1 + rng.Next(3);
        const Rgb c = fx > x + size / 3 ? Darker(pal::kStone, 70) : Darker(pal::kStone, 25);
        img.Disc(fx, y - 1 + rng.Next(2), r, c);
        img.Set(fx - 1, y - r, Lighter(pal::kStone, 40));
    }
}

// Inside the ring: the meadow by the bottom row, the wood up the left side, the peaks along the top
// and the lake down the right, meeting at a stone plaza in the middle, where the duel card pops up.
void DrawRegions(Image& img) {
    const int cx = 240, cy = 240;
    // Which land a point belongs to: 0 meadow, 1 wood, 2 highlands, 3 lake, with wavy borders.
    auto region = [&](int x, int y) {
        // Borders wander like the edge of a wood or a slope, never along a ruler.
        const double along = 10.0 * std::sin((x + y) / 23.0) + 5.0 * std::sin((x - y) / 11.0 + 1.3),
                     across = 10.0 * std::sin((x - y) / 21.0 + 0.7) + 5.0 * std::sin((x + y) / 13.0 + 2.1);
        const double dx = x - cx + along + 2.0 * std::sin(y / 4.0),
                     dy = y - cy + across + 2.0 * std::sin(x / 4.0);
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
                    c = Noise(x, y, 1u) % 19 == 0 ? Lighter(pal::kGrass, 30) : pal::kGrass;
                    break;
                case 1:
                    c = Mix(pal::kLeaf, pal::kGrass, Noise(x, y, 2u) % 13 == 0 ? 140 : 60);
                    break;
                case 2:
                    c = Noise(x, y, 3u) % 11 == 0 ? Darker(pal::kTan, 30) : pal::kTan;
                    break;
                default:
                    c = pal::kWater;
                    break;
            }
            img.Set(x, y, c);
        }
    }
    // Where two lands meet, no line: a sandy shore along the lake, and elsewhere a hedge of bushes on
    // the grass side or a scatter of stones below the highlands, dotted along the border.
    Scatter edge{7u};
    for (int y = 60; y < 419; ++y) {
        for (int x = 60; x < 419; ++x) {
            const int here = region(x, y), right = region(x + 1, y), below = region(x, y + 1);
            if (here == right && here == below)
                continue;
            const bool shore = here == 3 || right == 3 || below == 3;
            if (shore) {
                const Rgb sand = {232, 214, 160};
                img.Set(x, y, sand);
                img.Set(x + 1, y + 1, sand);
                continue;
            }
            if (edge.Next(9) != 0)
                continue;
            const bool stones = here == 2 || right == 2 || below == 2;
            if (stones) {
                img.Disc(x, y, 1, Darker(pal::kStone, 20));
                img.Set(x, y - 1, Lighter(pal::kStone, 40));
            } else {
                img.Disc(x, y, 3, pal::kLeaf);
                img.Disc(x - 1, y - 1, 1, Lighter(pal::kGrass, 30));
                img.Set(x + 1, y + 2, pal::kPine);
            }
        }
    }
    Scatter rng{20240611u};
    // Tufts in the meadow and wave crests on the lake, scattered.
    for (int i = 0; i < 420; ++i) {
        const int x = 62 + rng.Next(356), y = 62 + rng.Next(356);
        if (region(x, y) == 0 && region(x + 2, y) == 0) {
            img.Set(x, y, Darker(pal::kGrass, 40));
            img.Set(x + 1, y - 1, Darker(pal::kGrass, 40));
            img.Set(x + 2, y, Darker(pal::kGrass, 40));
        }
    }
    for (int i = 0; i < 260; ++i) {
        const int x = 62 + rng.Next(352), y = 62 + rng.Next(356), len = 3 + rng.Next(4);
        if (region(x, y) == 3 && region(x + len, y) == 3 && region(x, y + 2) == 3)
            img.HLine(x, y, len, Lighter(pal::kWater, 40 + 20 * rng.Next(2)));
    }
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
    // The wood, clear of the west road: a tree is whole or not there.
    for (int i = 0; i < 90; ++i) {
        const int x = 72 + rng.Next(150), y = 90 + rng.Next(310);
        if (cx - x < std::abs(y - cy) + 16)
            continue;
        // Nothing grows under the peaks along the top: the lowest foot of a mountain is at y 150.
        if (y - 20 < 164)
            continue;
        if (y + 6 >= 230 && y - 22 < 250)
            continue;
        Pine(img, x, y);
    }
    // Peaks on the highlands, with a pass between them for the north road.
    // Farthest first, so a nearer mountain and its foothills stand in front.
    constexpr int kPeaks[5][3] = {
        {308, 138, 22}, {160, 140, 44}, {282, 146, 32}, {110, 150, 34}, {202, 152, 28}};
    for (const auto& p : kPeaks) Mountain(img, p[0], p[1], p[2], rng);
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
    // Where the east road meets the lake it goes on as a wooden bridge: planks, rails and posts.
    auto wet = [&](int x) { return region(x, 231) == 3 || region(x, 248) == 3; };
    for (int x = 265; x < 420; ++x) {
        if (!wet(x))
            continue;
        img.VLine(x, 233, 14, x % 4 == 0 ? Darker(pal::kBrown, 40) : Lighter(pal::kBrown, 24));
        img.Set(x, 232, pal::kDarkBrown);
        img.Set(x, 247, pal::kDarkBrown);
        img.Set(x, 248, Darker(pal::kWater, 40));  // its shadow on the water
        if (x % 12 == 0) {
            img.Fill(x, 230, 2, 3, pal::kDarkBrown);
            img.Fill(x, 247, 2, 3, pal::kDarkBrown);
        }
    }
    for (int k = 0; k < 155; k += 10) {
        img.HLine(234, 268 + k, 4, Darker(path, 30));
        img.VLine(64 + k, 234, 4, Darker(path, 30));
        img.HLine(242, 64 + k, 4, Darker(path, 30));
        if (!wet(270 + k))
            img.VLine(270 + k, 242, 4, Darker(path, 30));
    }
    // The plaza: a plinth framing the 50 x 50 duel card at (215, 215).
    img.Disc(cx, cy, 44, Darker(path, 20));
    img.Disc(cx, cy, 42, path);
    Plate(img, 209, 209, 62, 62, pal::kStone);
    img.Fill(213, 213, 54, 54, pal::kInk);
    img.Fill(214, 214, 52, 52, Darker(pal::kStone, 40));
    // The duel's emblem carved into the well where its card turns up: the emblem at twice its size in
    // stone, light on the upper edges and dark in the cuts.
    {
        Image carving(32, 32, kCyan);
        DrawEmblem(carving, 0, 0, Emblem::kDuel, 2);
        const Rgb well = Darker(pal::kStone, 40);
        for (int j = 0; j < 32; ++j) {
            for (int i = 0; i < 32; ++i) {
                const Rgb c = carving.At(i, j);
                if (c == kCyan)
                    continue;
                const int lum = (77 * c.r + 150 * c.g + 29 * c.b) >> 8;
                img.Set(224 + i, 224 + j, lum < 80 ? Darker(well, 40) : Mix(well, pal::kStone, 160));
            }
        }
        img.HLine(214, 214, 52, Darker(well, 30));
        img.VLine(214, 214, 52, Darker(well, 30));
        img.HLine(214, 265, 52, Lighter(well, 30));
        img.VLine(265, 214, 52, Lighter(well, 30));
    }
    // Name of the land, clear of the markers along the top row.
    RoundPlate(img, 170, 94, 140, 22, 4, pal::kPaper);
    DrawTextCentred(img, cx, 98, "Tumblewick", pal::kInk, 2);
}

// x of a 16-pixel emblem centred in a corner's strip right of the stand.
int BesideStand(Box b) {
    const int left = b.x + kStandX + kStandW, width = b.w - kStandX - kStandW - 2;
    return left + (width - 16) / 2;
}

void DrawStartCorner(Image& img, Box b) {
    Plate(img, b.x, b.y, b.w, b.h, TileColour(0));
    Stand(img, b.x, b.y, TileColour(0));
    DrawEmblem(img, BesideStand(b), b.y + kStandY + (kStandH - 16) / 2, Emblem::kStart);
    DrawTextCentred(img, b.x + b.w / 2, b.y + 36, "START", pal::kInk);
    DrawTextCentred(img, b.x + b.w / 2, b.y + 47, "+100", pal::kInk);
}

void DrawItemCorner(Image& img, Box b, int which) {
    const Rgb ground = TileColour(20);
    Plate(img, b.x, b.y, b.w, b.h, ground);
    Stand(img, b.x, b.y, ground);
    // Each corner has its own border of dots, so the three draw squares stay apart at a glance; the
    // stand stays plain.
    constexpr Rgb kDots[3] = {pal::kGold, pal::kPaper, pal::kSky};
    auto dot = [&](int dx, int dy) {
        const bool onStand =
            dx >= kStandX && dx < kStandX + kStandW && dy >= kStandY && dy < kStandY + kStandH;
        if (!onStand)
            img.Set(b.x + dx, b.y + dy, kDots[which]);
    };
    for (int k = 4; k < 56; k += 6) {
        dot(k, 3);
        dot(k, 56);
        dot(3, k);
        dot(56, k);
    }
    DrawEmblem(img, BesideStand(b), b.y + kStandY + (kStandH - 16) / 2, Emblem::kGift);
    DrawTextCentred(img, b.x + b.w / 2, b.y + 41, "ITEM", pal::kInk);
}

// Small numbers for the squares, three pixels wide, so the help's square numbers can be found.
constexpr const char* kTinyDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
    {"###", "..#", "###", "#..", "###"}, {"###", "..#", ".##", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", "..#", ".#.", ".#."},
    {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"},
};

int NumberTagWidth(int n) {
    return (n >= 10 ? 7 : 3) + 4;
}

// A paper tag with the number, 9 pixels high, its top-left at (x, y).
void NumberTag(Image& img, int x, int y, int n) {
    const int w = NumberTagWidth(n);
    img.Fill(x, y, w, 9, pal::kPaper);
    img.Frame(x, y, w, 9, pal::kInk);
    const int digits[2] = {n / 10, n % 10};
    const int first = n >= 10 ? 0 : 1;
    for (int d = first; d < 2; ++d) {
        const int dx = x + 2 + (d - first) * 4;
        for (int j = 0; j < 5; ++j) {
            for (int i = 0; i < 3; ++i) {
                if (kTinyDigits[digits[d]][j][i] == '#')
                    img.Set(dx + i, y + 2 + j, pal::kInk);
            }
        }
    }
}

// Each square's number on the inner field, against the square's inner edge at the end the walk goes on
// to (left along the bottom, up the left, right along the top, down the right), so two tags never meet
// where the sides turn; the corners carry theirs in their own bottom-right. Destination arrows stand in
// the middle of the same edge.
void NumberSquares(Image& img) {
    for (int s = 0; s < 40; ++s) {
        const Box b = SquareBox(s);
        const int w = NumberTagWidth(s);
        int x = 0, y = 0;
        if (s % 10 == 0) {
            // In the corner's own bottom-right, under its emblem and clear of its lettering.
            x = b.x + b.w - w - 3, y = b.y + b.h - 12;
        } else if (s < 10) {
            x = b.x + 1, y = 410;
        } else if (s < 20) {
            x = 61, y = b.y + 1;
        } else if (s < 30) {
            x = b.x + b.w - w - 1, y = 61;
        } else {
            x = 419 - w, y = b.y + b.h - 10;
        }
        NumberTag(img, x, y, s);
    }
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
            DrawSquareFace(img, b.x, b.y, b.w, b.h, kKinds[s], (s - 4) / 5);
        }
    }
    NumberSquares(img);
    return img;
}
