// The cast as the game loads it: token, hop and shield sheets and the panel figures, read back from the
// embedded bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
                // A token fills well over half of its cell; a cell that lost its cyan ground is all solid.
                EXPECT_LT(solid, kW * kH * 3 / 4) << "cell " << col << "," << row << " lost its ground";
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

TEST(CharacterSheets, FacingLeftIsTheMirrorOfFacingRight) {
    for (const Sheet& s : AllSheets()) {
        SCOPED_TRACE(s.what);
        const Picture pic = Load(s.id);
        ASSERT_EQ(pic.width, kSheetSize);
        for (int row = s.firstRow; row < s.firstRow + s.rows; ++row) {
            for (int col = 0; col < 4; ++col) {
                for (int y = 0; y < kH; ++y) {
                    for (int x = 0; x < kW; ++x) {
                        ASSERT_EQ(pic.At(col * kW + x, row * kH + y),
                                  pic.At((col + 4) * kW + kW - 1 - x, row * kH + y))
                            << "column " << col << " row " << row << " at " << x << "," << y;
                    }
                }
            }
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
                        EXPECT_GE(sum(pic.At(x0 + x, y0 + y)), 3 * 200)
                            << "no pale rim at " << x << "," << y << " of cell " << col << "," << row;
                        EXPECT_TRUE(ink) << "no ink inside the rim at " << x << "," << y << " of cell " << col
                                         << "," << row;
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

struct ShieldPair {
    int plain, shield;
    bool sameFigure;  // characters 0 to 3 share one gold guardian instead
};
constexpr ShieldPair kShieldPairs[] = {
    {129, 130, false}, {141, 145, true}, {142, 146, true}, {143, 147, true},
    {144, 148, true},  {165, 171, true}, {166, 172, true}, {167, 173, true},
};

TEST(CharacterSheets, ShieldSheetsAreTheFiguresInGold) {
    for (const ShieldPair& p : kShieldPairs) {
        SCOPED_TRACE(p.shield);
        const Picture plain = Load(p.plain), gold = Load(p.shield);
        ASSERT_EQ(plain.width, kSheetSize);
        ASSERT_EQ(gold.width, kSheetSize);
        int plainBreaks = 0;
        for (int row = 0; row < kSheetRows; ++row) {
            for (int col = 0; col < kSheetColumns; ++col) {
                for (int y = 0; y < kH; ++y) {
                    for (int x = 0; x < kW; ++x) {
                        const int sx = col * kW + x, sy = row * kH + y;
                        if (gold.Solid(sx, sy)) {
                            ASSERT_TRUE(Golden(gold.At(sx, sy))) << "cell " << col << "," << row;
                        }
                        if (plain.Solid(sx, sy))
                            plainBreaks += !Golden(plain.At(sx, sy));
                        if (p.sameFigure) {
                            ASSERT_EQ(plain.Solid(sx, sy), gold.Solid(sx, sy))
                                << "cell " << col << "," << row;
                        }
                    }
                }
            }
        }
        EXPECT_GT(plainBreaks, 500) << "the plain sheet looks gold already";
    }
    // The shared shield hop row and the shield hop sheet are gold, the others are not.
    const Picture markers = Load(115), hops = Load(150), shieldHops = Load(151);
    ASSERT_EQ(markers.width, kSheetSize);
    for (int y = 6 * kH; y < 7 * kH; ++y) {
        for (int x = 0; x < kSheetColumns * kW; ++x) {
            if (markers.Solid(x, y)) {
                ASSERT_TRUE(Golden(markers.At(x, y))) << x << "," << y;
            }
            if (shieldHops.Solid(x, y)) {
                ASSERT_TRUE(Golden(shieldHops.At(x, y))) << x << "," << y;
            }
        }
    }
    EXPECT_GT(Difference(hops, 0, 0, shieldHops, 0, 0), 60);
}

// Characters 0 to 3 share one shield sheet, shown every other frame in place of the player's own
// token. So that it never shows one character as another it is a gold ring with the ground showing
// inside: every pixel any of the four tokens covers in the same cell lies on the ring or inside it,
// and the ring is closed, so the inside is cut off from the cell's edge.
TEST(CharacterSheets, SharedShieldRingsWhereverItsFourCharactersStand) {
    const Picture shared = Load(130);
    const Picture own[4] = {Load(129), Load(127), Load(132), Load(131)};
    for (int row = 0; row < kSheetRows; ++row) {
        for (int col = 0; col < kSheetColumns; ++col) {
            // The ground reached from the cell's edge without crossing the ring.
            std::vector<char> outside(kW * kH, 0);
            std::vector<int> todo;
            auto visit = [&](int x, int y) {
                if (x < 0 || y < 0 || x >= kW || y >= kH || outside[y * kW + x] ||
                    shared.Solid(col * kW + x, row * kH + y))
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
                for (int x = 0; x < kW; ++x) {
                    const bool hole = !outside[y * kW + x] && !shared.Solid(col * kW + x, row * kH + y);
                    enclosed += hole;
                    for (const Picture& p : own) {
                        if (p.Solid(col * kW + x, row * kH + y)) {
                            ASSERT_FALSE(outside[y * kW + x]) << "cell " << col << "," << row << " at " << x
                                                              << "," << y << " lies outside the ring";
                        }
                    }
                }
            }
            EXPECT_GT(enclosed, 40) << "cell " << col << "," << row << ": the ground does not show inside";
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
    const Picture panels = Load(136);
    ASSERT_EQ(panels.width, 160);
    for (const auto& pair : kPairs) {
        SCOPED_TRACE(pair.tokens);
        const Strip* strip = nullptr;
        for (const Strip& st : kStrips) strip = st.id == pair.strip ? &st : strip;
        ASSERT_NE(strip, nullptr);
        const Picture figures = Load(pair.strip), tokens = Load(pair.tokens);
        ASSERT_EQ(figures.width, 32);
        ASSERT_EQ(tokens.width, kSheetSize);
        for (int form = 0; form < 6; ++form) {  // the sparkles of form 6 lie round the figure, not on it
            const Extent figure = ExtentOf(16, 24, [&](int x, int y) {
                return !(figures.At(x, form * 24 + y) == panels.At(x, strip->character * 96 + y));
            });
            const Extent token =
                ExtentOf(kW, kH, [&](int x, int y) { return tokens.Solid(x, form * kH + y); });
            EXPECT_GE(token.width, figure.width + kGrowth) << "form " << form;
            EXPECT_GE(token.height, figure.height + kGrowth) << "form " << form;
        }
    }
}

// The figure is copied opaquely over the panel, so around it the cell must be the panel itself.
TEST(CharacterFigures, StandOnTheirOwnPanelGround) {
    const Picture panels = Load(136);
    ASSERT_EQ(panels.width, 160);
    for (const Strip& s : kStrips) {
        SCOPED_TRACE(s.id);
        const Picture strip = Load(s.id);
        ASSERT_EQ(strip.width, 32);
        ASSERT_EQ(strip.height, 24 * s.rows);
        for (int row = 0; row < s.rows; ++row) {
            for (int frame = 0; frame < 2; ++frame) {
                int same = 0;
                for (int y = 0; y < 24; ++y) {
                    for (int x = 0; x < 16; ++x) {
                        same += strip.At(frame * 16 + x, row * 24 + y) == panels.At(x, s.character * 96 + y);
                    }
                }
                EXPECT_GT(same, 16 * 24 * 35 / 100) << "cell " << frame << "," << row << ": ground differs";
                EXPECT_LT(same, 16 * 24 * 80 / 100) << "cell " << frame << "," << row << ": no figure";
            }
        }
    }
}

TEST(CharacterFigures, ShieldRowsAreGoldAndFramesAnimate) {
    const Picture panels = Load(136);
    for (const Strip& s : kStrips) {
        SCOPED_TRACE(s.id);
        const Picture strip = Load(s.id);
        ASSERT_EQ(strip.width, 32);
        for (int row = 0; row < s.rows; ++row) {
            int differ = 0, gold = 0, figure = 0;
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const Px a = strip.At(x, row * 24 + y);
                    differ += !(a == strip.At(16 + x, row * 24 + y));
                    if (!(a == panels.At(x, s.character * 96 + y))) {
                        ++figure;
                        gold += Golden(a);
                    }
                }
            }
            EXPECT_GE(differ, 6) << "row " << row << " does not move";
            const bool shieldRow = s.id == 135 || row >= 7;
            if (shieldRow) {
                EXPECT_EQ(gold, figure) << "row " << row;
            } else {
                EXPECT_LT(gold, figure * 9 / 10) << "row " << row << " is gold";
            }
        }
    }
}

}  // namespace
