// The cast as the game loads it: token, hop and shield sheets and the panel figures, read back from the
// embedded bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "resources/manifest.h"

namespace {

struct Px {
    uint8_t r, g, b;
    bool operator==(const Px&) const = default;
};
constexpr Px kCyanPx = {0, 255, 255};
constexpr Px kWhitePx = {255, 255, 255};

struct Picture {
    int width = 0, height = 0;
    std::vector<Px> px;
    Px At(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
    bool Solid(int x, int y) const { return !(At(x, y) == kCyanPx); }
};

uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The embedded 24-bit bottom-up bitmap, top row first; empty when missing.
Picture Load(int id) {
    Picture pic;
    ResourceBytes r{};
    if (!FindEmbeddedResource(kResourceBitmap, id, &r) || r.size < 54)
        return pic;
    pic.width = static_cast<int>(U32(r.data + 18));
    pic.height = static_cast<int>(U32(r.data + 22));
    const int stride = (pic.width * 3 + 3) & ~3;
    const uint8_t* rows = r.data + U32(r.data + 10);
    pic.px.resize(static_cast<size_t>(pic.width) * pic.height);
    for (int y = 0; y < pic.height; ++y) {
        const uint8_t* row = rows + static_cast<size_t>(pic.height - 1 - y) * stride;
        for (int x = 0; x < pic.width; ++x)
            pic.px[static_cast<size_t>(y) * pic.width + x] = {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    }
    return pic;
}

constexpr int kW = kSheetCellWidth, kH = kSheetCellHeight;

// A cell's see-through mask, column by column of a row.
std::vector<bool> Mask(const Picture& sheet, int col, int row) {
    std::vector<bool> m(kW * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) m[y * kW + x] = sheet.Solid(col * kW + x, row * kH + y);
    }
    return m;
}

int CountSolid(const Picture& sheet, int col, int row) {
    int n = 0;
    for (bool b : Mask(sheet, col, row)) n += b;
    return n;
}

// Pixels in which two cells differ, by colour.
int Difference(const Picture& a, int ac, int ar, const Picture& b, int bc, int br) {
    int n = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) n += !(a.At(ac * kW + x, ar * kH + y) == b.At(bc * kW + x, br * kH + y));
    }
    return n;
}

struct Sheet {
    int id;
    const char* what;
    int firstRow, rows;  // the rows this cast draws
};

constexpr Sheet kTokenSheets[] = {
    {129, "Wick", 0, 7},          {127, "Tansy", 0, 7},
    {132, "Corvo", 0, 7},         {131, "Bramble", 0, 7},
    {141, "Nib", 0, 7},           {142, "Juniper", 0, 7},
    {143, "Quill", 0, 7},         {144, "Sorrel", 0, 7},
    {165, "Fennel", 0, 7},        {166, "Marlo", 0, 7},
    {167, "Dusk", 0, 7},          {130, "shared shield", 0, 7},
    {145, "Nib shield", 0, 7},    {146, "Juniper shield", 0, 7},
    {147, "Quill shield", 0, 7},  {148, "Sorrel shield", 0, 7},
    {171, "Fennel shield", 0, 7}, {172, "Marlo shield", 0, 7},
    {173, "Dusk shield", 0, 7},
};
constexpr Sheet kHopSheets[] = {
    {115, "hops of 0-3 and their shield", 2, 5},
    {150, "hops of 6-12", 0, 7},
    {151, "shield hops of 6-12", 0, 7},
};

std::vector<Sheet> AllSheets() {
    std::vector<Sheet> all(std::begin(kTokenSheets), std::end(kTokenSheets));
    all.insert(all.end(), std::begin(kHopSheets), std::end(kHopSheets));
    return all;
}

// The rim round a token: pale paper, or on a shielded token the gold and white of its shimmer.
constexpr Px kShimmerGoldPx = {250, 204, 62};
bool RimColour(Px p) {
    return p.r + p.g + p.b >= 3 * 200 || p == kShimmerGoldPx;
}

// A token's pennant stays on its right whichever way the figure faces: these columns of the cell.
constexpr int kPennantLeft = 16;

// A colour that the eye takes for the ground: what a soft edge against cyan would leave behind.
bool NearCyan(Px p) {
    return !(p == kCyanPx) && p.r < 96 && p.g > 170 && p.b > 170;
}

TEST(CharacterSheets, FiguresSitOnPureCyanWithoutSoftEdges) {
    for (const Sheet& s : AllSheets()) {
        SCOPED_TRACE(s.what);
        const Picture pic = Load(s.id);
        ASSERT_EQ(pic.width, kSheetSize);
        ASSERT_EQ(pic.height, kSheetSize);
        for (int y = s.firstRow * kH; y < (s.firstRow + s.rows) * kH; ++y) {
            for (int x = 0; x < kSheetColumns * kW; ++x) {
                ASSERT_FALSE(NearCyan(pic.At(x, y))) << "at " << x << "," << y;
                // Where a figure meets the ground, a soft edge would leave a colour pulled towards cyan:
                // green and blue both well above red.
                if (!pic.Solid(x, y))
                    continue;
                const bool edge = (x > 0 && !pic.Solid(x - 1, y)) || (!pic.Solid(x + 1, y)) ||
                                  (y > 0 && !pic.Solid(x, y - 1)) || (!pic.Solid(x, y + 1));
                const Px p = pic.At(x, y);
                if (edge) {
                    ASSERT_FALSE(p.g > p.r + 24 && p.b > p.r + 24) << "cyan-tinted edge at " << x << "," << y;
                }
            }
        }
    }
}

TEST(CharacterSheets, EveryCellHoldsAFigureAndTheRestOfTheSheetIsWhite) {
    for (const Sheet& s : AllSheets()) {
        SCOPED_TRACE(s.what);
        const Picture pic = Load(s.id);
        ASSERT_EQ(pic.width, kSheetSize);
        for (int row = s.firstRow; row < s.firstRow + s.rows; ++row) {
            for (int col = 0; col < kSheetColumns; ++col) {
                const int solid = CountSolid(pic, col, row);
                EXPECT_GT(solid, 80) << "cell " << col << "," << row << " is nearly empty";
                // A token with its pennant fills well over half of its cell; a cell that lost its cyan
                // ground is all solid.
                EXPECT_LT(solid, kW * kH * 7 / 8) << "cell " << col << "," << row << " lost its ground";
            }
        }
        for (int y = 0; y < kSheetSize; ++y) {
            for (int x = 0; x < kSheetSize; ++x) {
                if (x < kSheetColumns * kW && y < kSheetRows * kH)
                    continue;
                ASSERT_EQ(pic.At(x, y), kWhitePx) << "at " << x << "," << y;
            }
        }
    }
}

// The figure turns; the pennant, planted at the token's right so that it shows when tokens share a
// square, does not. The shared crest carries none and turns whole.
TEST(CharacterSheets, FacingLeftIsTheMirrorOfFacingRight) {
    for (const Sheet& s : AllSheets()) {
        SCOPED_TRACE(s.what);
        const Picture pic = Load(s.id);
        ASSERT_EQ(pic.width, kSheetSize);
        for (int row = s.firstRow; row < s.firstRow + s.rows; ++row) {
            const bool pennant = !(s.id == 130 || (s.id == 115 && row == 6));
            for (int col = 0; col < 4; ++col) {
                for (int y = 0; y < kH; ++y) {
                    for (int x = 0; x < kW; ++x) {
                        if (pennant && (x >= kPennantLeft - 1 || kW - 1 - x >= kPennantLeft - 1))
                            continue;
                        ASSERT_EQ(pic.At(col * kW + x, row * kH + y),
                                  pic.At((col + 4) * kW + kW - 1 - x, row * kH + y))
                            << "column " << col << " row " << row << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// Tokens on one square stand four pixels apart with the first player's in front, so no other token
// ever covers a token's four right-most columns. There, in every pose, form, hop and shimmer, each
// character's pennant shows in its own colour, the colour of its base, and the eleven differ.
TEST(CharacterSheets, EveryTokenShowsItsPennantWhereNoOtherTokenCovers) {
    struct Cast {
        const char* who;
        int sheet, shield, hopSheet, hopRow;
    };
    constexpr Cast kCast[] = {
        {"Wick", 129, 0, 115, 2},    {"Tansy", 127, 0, 115, 3},    {"Corvo", 132, 0, 115, 4},
        {"Bramble", 131, 0, 115, 5}, {"Nib", 141, 145, 150, 0},    {"Juniper", 142, 146, 150, 1},
        {"Quill", 143, 147, 150, 2}, {"Sorrel", 144, 148, 150, 3}, {"Fennel", 165, 171, 150, 4},
        {"Marlo", 166, 172, 150, 5}, {"Dusk", 167, 173, 150, 6},
    };
    std::vector<Px> colours;
    for (const Cast& c : kCast) {
        SCOPED_TRACE(c.who);
        const Picture plain = Load(c.sheet), hops = Load(c.hopSheet);
        ASSERT_EQ(plain.width, kSheetSize);
        ASSERT_EQ(hops.width, kSheetSize);
        // The base's colour, under the middle of the standing figure.
        const Px base = plain.At(kW / 2, kH - 2);
        colours.push_back(base);
        std::vector<std::pair<const Picture*, int>> rows;
        for (int row = 0; row < kSheetRows; ++row) rows.push_back({&plain, row});
        rows.push_back({&hops, c.hopRow});
        Picture shield;
        if (c.shield != 0) {
            shield = Load(c.shield);
            ASSERT_EQ(shield.width, kSheetSize);
            for (int row = 0; row < kSheetRows; ++row) rows.push_back({&shield, row});
        }
        for (const auto& [pic, row] : rows) {
            for (int col = 0; col < kSheetColumns; ++col) {
                int own = 0;
                for (int y = 0; y < kH - 4; ++y) {
                    for (int x = kW - 4; x < kW; ++x) own += pic->At(col * kW + x, row * kH + y) == base;
                }
                EXPECT_GE(own, 4) << "cell " << col << "," << row << " of bitmap "
                                  << (pic == &plain  ? c.sheet
                                      : pic == &hops ? c.hopSheet
                                                     : c.shield);
            }
        }
    }
    for (size_t a = 0; a < colours.size(); ++a) {
        for (size_t b = a + 1; b < colours.size(); ++b) {
            const int d = std::abs(colours[a].r - colours[b].r) + std::abs(colours[a].g - colours[b].g) +
                          std::abs(colours[a].b - colours[b].b);
            EXPECT_GE(d, 60) << kCast[a].who << " and " << kCast[b].who;
        }
    }
}

TEST(CharacterSheets, PosesAndFormsAreEachTheirOwnPicture) {
    for (const Sheet& s : kTokenSheets) {
        SCOPED_TRACE(s.what);
        const Picture pic = Load(s.id);
        ASSERT_EQ(pic.width, kSheetSize);
        for (int row = 0; row < kSheetRows; ++row) {
            for (int a = 0; a < 4; ++a) {
                for (int b = a + 1; b < 4; ++b) {
                    EXPECT_GE(Difference(pic, a, row, pic, b, row), 8)
                        << "poses " << a << " and " << b << " of form " << row;
                }
            }
        }
        // Every form changes the standing figure by more than a stray pixel. The shared shield sheet is
        // no figure (see SharedShieldRingsWhereverItsFourCharactersStand): a form shows there only where
        // it changes the outline, and the player's own token shows it on every other frame.
        if (s.id == 130)
            continue;
        for (int a = 0; a < kSheetRows; ++a) {
            for (int b = a + 1; b < kSheetRows; ++b) {
                EXPECT_GE(Difference(pic, 0, a, pic, 0, b), 12) << "forms " << a << " and " << b;
            }
        }
    }
    for (const Sheet& s : kHopSheets) {
        SCOPED_TRACE(s.what);
        const Picture pic = Load(s.id);
        for (int row = s.firstRow; row < s.firstRow + s.rows; ++row) {
            EXPECT_GE(Difference(pic, 0, row, pic, 1, row), 12) << "form 3 hop frames, row " << row;
            EXPECT_GE(Difference(pic, 2, row, pic, 3, row), 12) << "form 5 hop frames, row " << row;
            EXPECT_GE(Difference(pic, 0, row, pic, 2, row), 12) << "form 3 against form 5, row " << row;
        }
    }
}

// Tokens are found at a glance on any square: wherever one meets the ground it shows a pale rim with
// dark ink right inside, so it reads over light and dark alike. The shadow on the ground and the
// sparkles of form 6 stand free of the rim.
TEST(CharacterSheets, TokensAreRingedForAnyGround) {
    constexpr int kShadowRows = 26;  // from here down lie the shadow and the rim under the feet
    auto sum = [](Px p) { return p.r + p.g + p.b; };
    for (const Sheet& s : AllSheets()) {
        SCOPED_TRACE(s.what);
        const Picture pic = Load(s.id);
        ASSERT_EQ(pic.width, kSheetSize);
        for (int row = s.firstRow; row < s.firstRow + s.rows; ++row) {
            for (int col = 0; col < kSheetColumns; ++col) {
                const int x0 = col * kW, y0 = row * kH;
                const bool sparkles = row == 6 && std::string(s.what).find("hop") == std::string::npos;
                if (sparkles)
                    continue;
                for (int y = 0; y < kShadowRows; ++y) {
                    for (int x = 0; x < kW; ++x) {
                        if (!pic.Solid(x0 + x, y0 + y))
                            continue;
                        bool ground = false, ink = false;
                        constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                        for (const auto& d : kSteps) {
                            const int nx = x + d[0], ny = y + d[1];
                            if (nx < 0 || ny < 0 || nx >= kW || ny >= kH)
                                continue;
                            ground = ground || !pic.Solid(x0 + nx, y0 + ny);
                            ink = ink || sum(pic.At(x0 + nx, y0 + ny)) <= 3 * 100;
                        }
                        if (!ground)
                            continue;
                        EXPECT_TRUE(RimColour(pic.At(x0 + x, y0 + y)))
                            << "no pale rim at " << x << "," << y << " of cell " << col << "," << row;
                        EXPECT_TRUE(ink) << "no ink inside the rim at " << x << "," << y << " of cell " << col
                                         << "," << row;
                    }
                }
            }
        }
    }
}

// A figure thrown high (the hop up on springs) is let down into its cell rather than cut: whatever
// touches the top, left or right edge of a cell is the pale rim, never ink or the figure itself. The
// sparkles round form 6 stand free and may reach the sides.
TEST(CharacterSheets, NoFigureIsCutByItsCellEdge) {
    auto pale = RimColour;
    for (const Sheet& s : AllSheets()) {
        SCOPED_TRACE(s.what);
        const Picture pic = Load(s.id);
        ASSERT_EQ(pic.width, kSheetSize);
        for (int row = s.firstRow; row < s.firstRow + s.rows; ++row) {
            for (int col = 0; col < kSheetColumns; ++col) {
                const int x0 = col * kW, y0 = row * kH;
                for (int x = 0; x < kW; ++x) {
                    if (pic.Solid(x0 + x, y0)) {
                        ASSERT_TRUE(pale(pic.At(x0 + x, y0)))
                            << "cell " << col << "," << row << " cut at the top";
                    }
                }
                const bool sparkles = row == 6 && std::string(s.what).find("hop") == std::string::npos;
                for (int y = 0; y < kH && !sparkles; ++y) {
                    for (int x : {0, kW - 1}) {
                        if (pic.Solid(x0 + x, y0 + y) && y < 26) {
                            ASSERT_TRUE(pale(pic.At(x0 + x, y0 + y)))
                                << "cell " << col << "," << row << " cut at the side, row " << y;
                        }
                    }
                }
            }
        }
    }
}

// Players who cannot tell the colours apart still tell the figures apart by their outline.
TEST(CharacterSheets, TheElevenStandingFiguresDifferInShape) {
    constexpr int kPlain[11] = {129, 127, 132, 131, 141, 142, 143, 144, 165, 166, 167};
    std::vector<std::vector<bool>> masks;
    for (int id : kPlain) {
        const Picture pic = Load(id);
        ASSERT_EQ(pic.width, kSheetSize) << id;
        masks.push_back(Mask(pic, 0, 0));
    }
    for (size_t a = 0; a < masks.size(); ++a) {
        for (size_t b = a + 1; b < masks.size(); ++b) {
            int differ = 0;
            for (size_t i = 0; i < masks[a].size(); ++i) differ += masks[a][i] != masks[b][i];
            EXPECT_GE(differ, 30) << "bitmaps " << kPlain[a] << " and " << kPlain[b];
        }
    }
}

// Gold tones run from brown to pale straw: green a little under red, blue well under green. Reds,
// creams, greys and every cool colour fall outside.
bool Golden(Px p) {
    return p.r > 60 && p.g * 100 >= p.r * 60 && p.g * 100 <= p.r * 97 && p.b * 100 <= p.g * 82;
}

double Luminance(Px p) {
    auto lin = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p.r) + 0.7152 * lin(p.g) + 0.0722 * lin(p.b);
}
double Contrast(Px a, Px b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr Px kInkPx = {28, 22, 38};
constexpr Px kPaperPx = {250, 244, 226};

// The see-through pixels of a cell that its own ink cuts off from the cell's edge.
int EnclosedGround(const Picture& pic, int col, int row) {
    std::vector<char> outside(kW * kH, 0);
    std::vector<int> todo;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= kW || y >= kH || outside[y * kW + x] ||
            pic.Solid(col * kW + x, row * kH + y))
            return;
        outside[y * kW + x] = 1;
        todo.push_back(y * kW + x);
    };
    for (int x = 0; x < kW; ++x) visit(x, 0), visit(x, kH - 1);
    for (int y = 0; y < kH; ++y) visit(0, y), visit(kW - 1, y);
    while (!todo.empty()) {
        const int at = todo.back();
        todo.pop_back();
        visit(at % kW + 1, at / kW), visit(at % kW - 1, at / kW), visit(at % kW, at / kW + 1),
            visit(at % kW, at / kW - 1);
    }
    int enclosed = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x)
            enclosed += !outside[y * kW + x] && !pic.Solid(col * kW + x, row * kH + y);
    }
    return enclosed;
}

// A shielded token of characters 6 to 12 is shown every other frame in place of its plain one, so it
// is the same figure in the same place: the same outline, its ink where the plain token has ink, every
// colour lit (never darker), and the pale rim turned to the gold and white of the shimmer.
struct ShieldPair {
    int plain, shield;
    int firstRow, rows;
};
constexpr ShieldPair kShieldPairs[] = {
    {141, 145, 0, 7}, {142, 146, 0, 7}, {143, 147, 0, 7}, {144, 148, 0, 7},
    {165, 171, 0, 7}, {166, 172, 0, 7}, {167, 173, 0, 7}, {150, 151, 0, 7},
};

TEST(CharacterSheets, ShieldedTokensAreTheirOwnFigureShimmering) {
    for (const ShieldPair& p : kShieldPairs) {
        SCOPED_TRACE(p.shield);
        const Picture plain = Load(p.plain), lit = Load(p.shield);
        ASSERT_EQ(plain.width, kSheetSize);
        ASSERT_EQ(lit.width, kSheetSize);
        for (int row = p.firstRow; row < p.firstRow + p.rows; ++row) {
            for (int col = 0; col < kSheetColumns; ++col) {
                int rim = 0, gold = 0;
                for (int y = 0; y < kH; ++y) {
                    for (int x = 0; x < kW; ++x) {
                        const int sx = col * kW + x, sy = row * kH + y;
                        ASSERT_EQ(plain.Solid(sx, sy), lit.Solid(sx, sy)) << "cell " << col << "," << row;
                        if (!plain.Solid(sx, sy))
                            continue;
                        const Px a = plain.At(sx, sy), b = lit.At(sx, sy);
                        if (a == kInkPx) {
                            EXPECT_EQ(b, kInkPx) << "cell " << col << "," << row << " at " << x << "," << y;
                        } else if (a == kPaperPx) {
                            ++rim;
                            gold += b == kShimmerGoldPx;
                            EXPECT_TRUE(b == kShimmerGoldPx || b == kWhitePx);
                        } else {
                            EXPECT_GE(Luminance(b) + 1e-9, Luminance(a))
                                << "cell " << col << "," << row << " at " << x << "," << y << " darker";
                        }
                    }
                }
                // Mostly gold, with white glints.
                EXPECT_GT(gold * 2, rim) << "cell " << col << "," << row;
                EXPECT_LT(gold, rim) << "cell " << col << "," << row << ": no glint";
            }
        }
    }
}

// Characters 0 to 3 share one shield picture, shown every other frame in place of the player's own
// token. It is the shield itself, a solid gold crest: never a see-through ring that leaves the square
// looking empty, and never one of the four figures, which would show a player as someone else.
TEST(CharacterSheets, SharedShieldIsASolidCrestAndNoneOfItsFour) {
    auto golden = [](Px p) { return p.r > 150 && p.g > 100 && p.b < 90 && p.r > p.g; };
    const Picture shared = Load(130), markers = Load(115);
    const Picture own[4] = {Load(129), Load(127), Load(132), Load(131)};
    ASSERT_EQ(shared.width, kSheetSize);
    ASSERT_EQ(markers.width, kSheetSize);
    struct Case {
        const Picture* pic;
        int row;
        const char* what;
    };
    std::vector<Case> cases;
    for (int row = 0; row < kSheetRows; ++row) cases.push_back({&shared, row, "token"});
    cases.push_back({&markers, 6, "hop"});
    for (const Case& c : cases) {
        for (int col = 0; col < kSheetColumns; ++col) {
            SCOPED_TRACE(std::string(c.what) + " row " + std::to_string(c.row) + " column " +
                         std::to_string(col));
            EXPECT_EQ(EnclosedGround(*c.pic, col, c.row), 0) << "the ground shows inside";
            int gold = 0;
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) gold += golden(c.pic->At(col * kW + x, c.row * kH + y));
            }
            EXPECT_GT(gold, 110);
            if (c.pic == &shared) {
                for (const Picture& p : own) EXPECT_GT(Difference(shared, col, c.row, p, col, c.row), 250);
            }
        }
    }
}

struct Strip {
    int id;
    int character;  // whose panel it sits on
    int rows;
};
constexpr Strip kStrips[] = {
    {139, 0, 7},  {128, 1, 7},  {138, 2, 7},  {137, 3, 7},   {135, 0, 7},   {149, 6, 14},
    {153, 7, 14}, {154, 8, 14}, {152, 9, 14}, {168, 10, 14}, {169, 11, 14}, {170, 12, 14},
};

// A panel figure's cell: the plain form stands on the bare corner of its panel; every other form on
// the form's own tile with its emblem, which is the same behind every character. That ground is read
// off the cells of the form themselves: at each pixel the colour that at least half of them show
// there, and where no colour does (behind the bodies), the tile's own colour, the commonest of all.
class PanelCells {
public:
    PanelCells() : panels_(Load(136)) {
        for (const Strip& s : kStrips) strips_.push_back(Load(s.id));
        for (int form = 1; form < 7; ++form) {
            std::vector<std::pair<int, int>> cells;  // strip index, cell's top row in the strip
            for (size_t i = 0; i < strips_.size(); ++i) {
                for (int row = form; row < kStrips[i].rows; row += 7)
                    cells.push_back({static_cast<int>(i), row});
            }
            std::map<uint32_t, int> all;
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 16; ++x) {
                    std::map<uint32_t, int> here;
                    for (const auto& [i, row] : cells) {
                        for (int frame = 0; frame < 2; ++frame) {
                            const uint32_t c = Key(strips_[i].At(frame * 16 + x, row * 24 + y));
                            ++here[c], ++all[c];
                        }
                    }
                    const auto top = std::max_element(here.begin(), here.end(),
                                                      [](auto& a, auto& b) { return a.second < b.second; });
                    shared_[form][y][x] =
                        top->second * 2 >= static_cast<int>(cells.size()) * 2 ? top->first : kNone;
                }
            }
            tile_[form] = std::max_element(all.begin(), all.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                          })->first;
            // The frame is what the right-hand edge shows most, below the emblem's corner.
            std::map<uint32_t, int> edge;
            for (const auto& [i, row] : cells) {
                for (int y = 6; y < 22; ++y) ++edge[Key(strips_[i].At(15, row * 24 + y))];
            }
            frame_[form] = std::max_element(edge.begin(), edge.end(), [](auto& a, auto& b) {
                               return a.second < b.second;
                           })->first;
        }
    }
    bool ok() const {
        if (panels_.width != 160)
            return false;
        for (size_t i = 0; i < strips_.size(); ++i) {
            if (strips_[i].width != 32 || strips_[i].height != 24 * kStrips[i].rows)
                return false;
        }
        return true;
    }
    const Picture& strip(size_t i) const { return strips_[i]; }
    const Picture& panels() const { return panels_; }
    Px Tile(int form) const { return Unkey(form == 0 ? Key(panels_.At(8, 12)) : tile_[form]); }
    Px Frame(int form) const { return Unkey(frame_[form]); }
    // What the cell of `form` on the panel of `character` shows where no figure covers it; behind the
    // bodies, where the cells share no colour, that is the tile.
    Px GroundAt(int form, int character, int x, int y) const {
        if (form == 0)
            return panels_.At(x, character * 96 + y);
        return Unkey(shared_[form][y][x] == kNone ? tile_[form] : shared_[form][y][x]);
    }
    // The pixels of the figure itself in cell (frame, row) of strip i. The tile and its frame are never
    // part of a figure, and show wherever a figure leaves them: the frame under the feet of one that
    // stands further along than most.
    bool Figure(size_t i, int frame, int row, int x, int y) const {
        const int form = row % 7;
        const Px p = strips_[i].At(frame * 16 + x, row * 24 + y);
        if (form > 0 && (p == Tile(form) || p == Frame(form)))
            return false;
        return !(p == GroundAt(form, kStrips[i].character, x, y));
    }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static uint32_t Key(Px p) { return (uint32_t{p.r} << 16) | (uint32_t{p.g} << 8) | p.b; }
    static Px Unkey(uint32_t k) {
        return {static_cast<uint8_t>(k >> 16), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k)};
    }
    Picture panels_;
    std::vector<Picture> strips_;
    uint32_t shared_[7][24][16] = {};
    uint32_t tile_[7] = {}, frame_[7] = {};
};

// The smallest box round whatever differs from the ground.
struct Extent {
    int width, height;
};
template <typename IsFigure>
Extent ExtentOf(int w, int h, IsFigure isFigure) {
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!isFigure(x, y))
                continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    return {right - left + 1, bottom - top + 1};
}

// A token is looked for across the board, a panel figure next to its name: every standing token is its
// panel figure grown, clearly wider and taller.
TEST(CharacterFigures, TokensStandTallerAndWiderThanTheirPanelFigures) {
    constexpr struct {
        int strip, tokens;
    } kPairs[] = {{139, 129}, {128, 127}, {138, 132}, {137, 131}, {149, 141}, {153, 142},
                  {154, 143}, {152, 144}, {168, 165}, {169, 166}, {170, 167}};
    constexpr int kGrowth = 4;  // pixels, across and up, rim and shadow included
    const PanelCells cells;
    ASSERT_TRUE(cells.ok());
    for (const auto& pair : kPairs) {
        SCOPED_TRACE(pair.tokens);
        size_t strip = std::size(kStrips);
        for (size_t i = 0; i < std::size(kStrips); ++i) strip = kStrips[i].id == pair.strip ? i : strip;
        ASSERT_LT(strip, std::size(kStrips));
        const Picture tokens = Load(pair.tokens);
        ASSERT_EQ(tokens.width, kSheetSize);
        for (int form = 0; form < 6; ++form) {  // the sparkles of form 6 lie round the figure, not on it
            const Extent figure =
                ExtentOf(16, 24, [&](int x, int y) { return cells.Figure(strip, 0, form, x, y); });
            const Extent token =
                ExtentOf(kW, kH, [&](int x, int y) { return tokens.Solid(x, form * kH + y); });
            EXPECT_GE(token.width, figure.width + kGrowth) << "form " << form;
            EXPECT_GE(token.height, figure.height + kGrowth) << "form " << form;
        }
    }
}

// The figure is copied opaquely over the panel, so around it the cell must be its ground: the panel
// itself in the plain form, the form's tile, the same for every character, in the others.
TEST(CharacterFigures, StandOnTheirOwnPanelGround) {
    const PanelCells cells;
    ASSERT_TRUE(cells.ok());
    for (size_t i = 0; i < std::size(kStrips); ++i) {
        const Strip& s = kStrips[i];
        SCOPED_TRACE(s.id);
        for (int row = 0; row < s.rows; ++row) {
            for (int frame = 0; frame < 2; ++frame) {
                int same = 0;
                for (int y = 0; y < 24; ++y) {
                    for (int x = 0; x < 16; ++x) same += !cells.Figure(i, frame, row, x, y);
                }
                EXPECT_GT(same, 16 * 24 * 35 / 100) << "cell " << frame << "," << row << ": ground differs";
                EXPECT_LT(same, 16 * 24 * 80 / 100) << "cell " << frame << "," << row << ": no figure";
            }
        }
    }
}

// Every panel figure moves between its two frames. A shielded one shimmers and stays itself: for
// characters 6 to 12 the same outline as the plain figure, lit and never darker; for 0 to 3 the shared
// crest. Either way its outline stands at least 3 : 1 against the tile of every form it is drawn on,
// the Star's pale gold included; only its white glints are exempt.
TEST(CharacterFigures, ShieldRowsShimmerAndReadOnEveryTile) {
    const PanelCells cells;
    ASSERT_TRUE(cells.ok());
    for (size_t i = 0; i < std::size(kStrips); ++i) {
        const Strip& s = kStrips[i];
        SCOPED_TRACE(s.id);
        const Picture& strip = cells.strip(i);
        for (int row = 0; row < s.rows; ++row) {
            const int form = row % 7;
            const bool shieldRow = s.id == 135 || row >= 7;
            int differ = 0;
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 16; ++x)
                    differ += !(strip.At(x, row * 24 + y) == strip.At(16 + x, row * 24 + y));
            }
            EXPECT_GE(differ, 6) << "row " << row << " does not move";
            for (int frame = 0; frame < 2; ++frame) {
                auto at = [&](int x, int y) { return strip.At(frame * 16 + x, row * 24 + y); };
                int gold = 0, figure = 0, glints = 0;
                double weakest = 99;
                for (int y = 0; y < 24; ++y) {
                    for (int x = 0; x < 16; ++x) {
                        if (cells.Figure(i, frame, row, x, y)) {
                            ++figure;
                            gold += Golden(at(x, y));
                        }
                        if (!shieldRow)
                            continue;
                        if (s.id != 135 && row >= 7) {
                            EXPECT_GE(Luminance(at(x, y)) + 1e-9,
                                      Luminance(strip.At(frame * 16 + x, (row - 7) * 24 + y)))
                                << "row " << row << " at " << x << "," << y << " darker";
                        }
                        // What borders the bare tile (or the bare panel in the plain form) must read on it;
                        // the tile's frame and the form's emblem in the corner are not the figure.
                        const Px ground = form == 0 ? cells.GroundAt(0, s.character, x, y) : cells.Tile(form);
                        if (!(at(x, y) == ground))
                            continue;
                        constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                        for (const auto& d : kSteps) {
                            const int nx = x + d[0], ny = y + d[1];
                            if (nx < 0 || ny < 0 || nx >= 16 || ny >= 24 || (nx >= 16 - 6 && ny < 6))
                                continue;
                            const Px q = at(nx, ny);
                            if (q == ground || (form > 0 && q == cells.Frame(form)) ||
                                (form == 0 && q == cells.GroundAt(0, s.character, nx, ny)))
                                continue;
                            const bool sparkle = q == kWhitePx;
                            if (sparkle)
                                ++glints;
                            else
                                weakest = std::min(weakest, Contrast(q, ground));
                        }
                    }
                }
                if (shieldRow) {
                    EXPECT_GE(weakest, 3.0) << "row " << row << " frame " << frame;
                    EXPECT_LE(glints, 24) << "row " << row << " frame " << frame;
                } else {
                    EXPECT_LT(gold, figure * 9 / 10) << "row " << row << " is gold";
                }
            }
        }
    }
}

// Trophy squares and duels hang on the form, so each player's form reads from the panel at a glance:
// in every form but the plain one the figure stands on a tile of the form's own colour, the colour
// behind the form's emblem on the board, framed so it stands out from the panel, with the form's
// emblem in the corner beside the name, drawn in the colours of the form's item icon. Every
// character shows the same tile and emblem in a form, shielded or not, and no two forms look alike.
TEST(CharacterFigures, PanelsShowTheFormAtAGlance) {
    const PanelCells cells;
    ASSERT_TRUE(cells.ok());
    const Picture board = Load(113), items = Load(126);
    ASSERT_EQ(board.width, 480);
    ASSERT_EQ(items.width, 64);
    constexpr int kBadge = 6;  // the emblem's corner, at the top right
    const Px field = cells.Tile(0), ink = {28, 22, 38};
    // The plain form has no tile: its ground is the panel's own field.
    for (int a = 0; a < 7; ++a) {
        for (int b = a + 1; b < 7; ++b) {
            EXPECT_FALSE(cells.Tile(a) == cells.Tile(b)) << "forms " << a << " and " << b << " share a tile";
        }
    }
    for (int form = 1; form < 7; ++form) {
        SCOPED_TRACE("form " + std::to_string(form));
        const Px tile = cells.Tile(form);
        // The tile's colour is its form's on the board, where it backs the emblem of each form square.
        int onBoard = 0;
        for (int y = 0; y < board.height; ++y)
            for (int x = 0; x < board.width; ++x) onBoard += board.At(x, y) == tile;
        EXPECT_GT(onBoard, 2 * 16 * 16 / 4) << "the tile's colour is not on the board";
        // Framed: the right-hand edge, beside the panel, stands out from the panel and from the tile.
        const Px frame = cells.Frame(form);
        EXPECT_GE(Contrast(frame, field), 3.0) << "the tile's frame melts into the panel";
        EXPECT_GE(Contrast(frame, tile), 3.0) << "the tile's frame melts into the tile";
        // The emblem: shared by the cells of the form, outlined in ink against the tile, its other colours
        // taken from the form's item icon (item code = form).
        int inked = 0, painted = 0, foreign = 0;
        for (int y = 0; y < kBadge; ++y) {
            for (int x = 16 - kBadge; x < 16; ++x) {
                const Px p = cells.GroundAt(form, 0, x, y);
                if (p == ink) {
                    ++inked;
                } else if (!(p == tile) && !(p == frame) && !(p == field)) {
                    bool inIcon = false;
                    for (int j = 0; j < 16; ++j)
                        for (int k = 0; k < 16; ++k)
                            inIcon =
                                inIcon || items.At(((form - 1) % 4) * 16 + k, ((form - 1) / 4) * 16 + j) == p;
                    ++painted;
                    foreign += !inIcon;
                }
            }
        }
        EXPECT_GE(inked, 8) << "no emblem in the corner";
        EXPECT_GE(painted, 3) << "the emblem has no colour of its own";
        EXPECT_EQ(foreign, 0) << "the emblem's colours are not its item's";
        EXPECT_GE(Contrast(ink, tile), 3.0);
        // Every cell of the form shows most of it, whichever figure stands in front.
        for (size_t i = 0; i < std::size(kStrips); ++i) {
            for (int row = form; row < kStrips[i].rows; row += 7) {
                for (int frame = 0; frame < 2; ++frame) {
                    int shown = 0;
                    for (int y = 0; y < kBadge; ++y)
                        for (int x = 16 - kBadge; x < 16; ++x) shown += !cells.Figure(i, frame, row, x, y);
                    EXPECT_GE(shown, kBadge * kBadge * 6 / 10) << "bitmap " << kStrips[i].id << " cell "
                                                               << frame << "," << row << " hides the emblem";
                }
            }
        }
        for (int other = 1; other < form; ++other) {
            int differ = 0;
            for (int y = 0; y < kBadge; ++y)
                for (int x = 16 - kBadge; x < 16; ++x)
                    differ += !(cells.GroundAt(form, 0, x, y) == cells.GroundAt(other, 0, x, y));
            EXPECT_GE(differ, kBadge * kBadge / 2) << "the emblems of forms " << other << " and " << form;
        }
    }
}

}  // namespace
