#include "resources/art/characters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "resources/art/characters_cast.h"
#include "resources/art/icons.h"
#include "resources/art/pictures.h"
#include "resources/art/style.h"
#include "resources/manifest.h"

namespace {

// A small picture of palette symbols; 0 is empty. Figures are put together here facing right and only
// turned into colours at the end, so the gold statue is the same drawing in other paint.
class Pic {
public:
    static constexpr int kMax = 40;
    Pic(int w, int h, int ox, int oy) : w_(w), h_(h), ox_(ox), oy_(oy) { std::memset(px_, 0, sizeof px_); }
    int width() const { return w_; }
    int height() const { return h_; }
    // In figure-box coordinates.
    void Put(int bx, int by, char c) {
        const int x = bx + ox_, y = by + oy_;
        if (c != 0 && c != '.' && c != ' ' && x >= 0 && y >= 0 && x < w_ && y < h_)
            px_[y][x] = c;
    }
    void Stamp(int bx, int by, const PixelMap& map) {
        for (int j = 0; j < map.count; ++j) {
            for (int i = 0; map.rows[j][i] != '\0'; ++i) Put(bx + i, by + j, map.rows[j][i]);
        }
    }
    void Span(int bx, int by, int length, char c) {
        for (int i = 0; i < length; ++i) Put(bx + i, by, c);
    }
    // Raw picture coordinates.
    char At(int x, int y) const { return (x >= 0 && y >= 0 && x < w_ && y < h_) ? px_[y][x] : 0; }
    void SetRaw(int x, int y, char c) { px_[y][x] = c; }

    // Lays `layer` over this picture inside an ink outline. A piece that stands apart (a sword over a coat)
    // is ringed even where it lies on the figure; a limb is ringed only against the empty ground, so it
    // reads as part of the body.
    enum class Ring { kEverywhere, kOnGround };
    void Lay(const Pic& layer, Ring ring) {
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                if (layer.At(x, y) != 0)
                    continue;
                const bool edge =
                    layer.At(x - 1, y) || layer.At(x + 1, y) || layer.At(x, y - 1) || layer.At(x, y + 1);
                if (edge && (ring == Ring::kEverywhere || px_[y][x] == 0))
                    px_[y][x] = 'k';
            }
        }
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                if (layer.At(x, y) != 0)
                    px_[y][x] = layer.At(x, y);
            }
        }
    }
    Pic Blank() const { return Pic(w_, h_, ox_, oy_); }
    // Solid ink round everything, corners included.
    void Outline(char c) {
        const Pic before = *this;
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                if (before.At(x, y) != 0)
                    continue;
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) near = near || before.At(x + dx, y + dy) != 0;
                }
                if (near)
                    px_[y][x] = c;
            }
        }
    }
    // A pale rim outside the ink, so a token still stands out on the busiest square.
    void Rim(char c) {
        const Pic before = *this;
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                if (before.At(x, y) == 0 && (before.At(x - 1, y) || before.At(x + 1, y) ||
                                             before.At(x, y - 1) || before.At(x, y + 1)))
                    px_[y][x] = c;
            }
        }
    }
    // The rows from `first` on, as a picture `height` tall.
    Pic Rows(int first, int height) const {
        Pic out(w_, height, ox_, oy_ - first);
        for (int y = 0; y < height && first + y < h_; ++y)
            std::memcpy(out.px_[y], px_[first + y], sizeof px_[0]);
        return out;
    }
    int TopRow() const {
        int top = 0;
        while (top < h_ && RowEmpty(top)) ++top;
        return top;
    }

private:
    bool RowEmpty(int y) const {
        for (int x = 0; x < w_; ++x) {
            if (px_[y][x] != 0)
                return false;
        }
        return true;
    }
    int w_, h_, ox_, oy_;
    char px_[kMax][kMax];
};

// Columns of the token sheet and the extra pictures that only the hop sheets and panels use.
enum class Pose { kStand, kStep, kStride, kVertical, kHopUp, kHopDown, kIdle };

struct Build {
    int character;
    int form;
    Pose pose;
    bool big;  // token cell with room around the figure, or the tight panel box
};

constexpr int kFeetY = 22;

// How a pose moves the figure: the whole of it lifted, each foot's offset, where the hand goes.
struct Motion {
    int lift;
    int backDx, backUp, frontDx, frontUp;
    int handDx, handDy;  // from the shoulder
    int squash;          // body sinks into the legs
    int phase;           // animation phase of what the form adds
};

Motion MotionOf(Pose pose) {
    switch (pose) {
        case Pose::kStand:
            return {0, 0, 0, 0, 0, 0, 4, 0, 0};
        case Pose::kStep:
            return {1, -1, 0, 1, 2, 1, 3, 0, 1};
        case Pose::kStride:
            return {0, -2, 0, 2, 0, 2, 3, 0, 0};
        case Pose::kVertical:
            return {3, -1, 2, 1, 2, 3, 1, 0, 1};
        case Pose::kHopUp:
            return {4, -1, 2, 1, 2, 3, 1, 0, 0};
        case Pose::kHopDown:
            return {1, 0, 0, 0, 0, 1, 3, 1, 1};
        case Pose::kIdle:
            return {0, 0, 0, 0, 0, 0, 4, 1, 1};
    }
    return {};
}

void Leg(Pic& p, int x, int hipY, int dx, int up, int lift, char leg, char shoe) {
    const int footY = kFeetY - up - lift;
    const int top = hipY - lift;
    for (int y = top; y <= footY; ++y) {
        const int t = footY > top ? (y - top) * dx * 2 / (footY - top) : 0;
        const int lx = x + (t + (t > 0 ? 1 : t < 0 ? -1 : 0)) / 2;
        if (y == footY) {
            p.Span(lx, y, 3, shoe);
        } else {
            p.Span(lx, y, 2, leg);
        }
    }
}

void Arm(Pic& p, int sx, int sy, int dx, int dy, char sleeve, char hand) {
    const int steps = dy < 0 ? -dy : dy;
    for (int i = 0; i <= steps; ++i) {
        const int x = sx + (steps ? dx * i / steps : 0);
        const int y = sy + (dy < 0 ? -i : i);
        p.Span(x, y, 2, i == steps ? hand : sleeve);
    }
}

// What each form adds, in the same place on every character, each the picture of its form's emblem: a
// leaf cloak and a sprout on the head (1, Sprout), a burning blade in the hand (2, Flame), springs under
// the feet (3, Spring), feathered wings (4, Breeze), a comet circling the head (5, Comet), a star over
// the head and sparkles (6, Star).
constexpr int kSpringHeight = 3;

void Cape(Pic& back, const CastMember& c, int lift, int squash, int phase, bool big) {
    const int top = c.backY - 1 - lift + squash;
    const int bottom = kFeetY - 1 - lift;
    const int flare = (big ? 4 : 2) + phase;
    for (int y = top; y <= bottom; ++y) {
        const int out = (y - top) * flare / (bottom - top > 0 ? bottom - top : 1);
        const int x0 = c.backX - out;
        back.Put(x0, y, 'D');
        back.Span(x0 + 1, y, c.shoulderX - x0 - 1, (y - top) % 3 == 2 ? 'G' : 'g');
    }
}

// The clasp that shows the cape is worn, across the shoulders in front.
void Collar(Pic& front, const CastMember& c, int lift, int squash) {
    front.Span(c.backX + 1, c.backY - lift + squash, c.shoulderX - c.backX + 1, 'g');
    front.Put(c.shoulderX + 1, c.backY - lift + squash, 'l');
}

void Sword(Pic& front, int hx, int hy, bool big) {
    const int x = hx + 1;
    front.Put(x, hy + 1, 'N');
    front.Span(x - 1, hy - 1, 3, 'Y');
    // The blade is fire: orange at the guard, a pale heart, a yellow tongue at the tip. On a token it is
    // two pixels broad with a red edge, so it reads as a blade and not as a stick beside the figure.
    const int length = big ? 7 : 4;
    for (int i = 0; i < length; ++i) front.Put(x, hy - 2 - i, i == length - 1 ? 'y' : i % 2 ? 'f' : 'o');
    if (big) {
        for (int i = 0; i < length - 2; ++i) front.Put(x + 1, hy - 2 - i, i % 2 ? 'o' : 'r');
        front.Put(x + 1, hy - 1 - length, 'y');
    } else {
        front.Put(x + 1, hy - 3, 'o');
    }
}

// There is no room behind a figure, so its near wing folds over the back.
const char* const kWingUp[] = {
    "W....",  //
    "wW...",  //
    "wwWw.",  //
    ".wwWw",  //
    "..www",  //
};
const char* const kWingDown[] = {
    "..www",  //
    ".wwWw",  //
    "wwWw.",  //
    "wW...",  //
};

void Wings(Pic& over, const CastMember& c, int lift, bool up) {
    const PixelMap map = up ? PixelMap{kWingUp, 5} : PixelMap{kWingDown, 4};
    const int w = static_cast<int>(std::strlen(map.rows[0]));
    const int y = up ? c.backY + 1 - lift - map.count : c.backY - 1 - lift;
    over.Stamp(c.backX + 3 - w, y, map);
}

// A comet circling the head: a pale head with a violet tail behind it, on the other side each frame.
void Comet(Pic& top, const CastMember& c, int lift, int phase, bool big) {
    const int y = c.topY - lift - (big ? 3 : 2);
    const int dir = phase == 0 ? 1 : -1;
    const int hx = c.topX + dir * (big ? 2 : 1);
    top.Put(hx, y, 'w');
    top.Put(hx + dir, y, 'w');
    top.Put(hx, y + 1, 'b');
    top.Put(hx + dir, y + 1, 'W');
    const int tail = big ? 4 : 3;
    if (big) {
        // A token's tail burns pale near the head and violet only at its end, so it parts from a
        // purple hat.
        constexpr char kTail[4] = {'s', 's', 'v', 'V'};
        for (int i = 1; i <= tail; ++i) top.Put(hx - dir * i, y + (i > 2 ? 1 : 0), kTail[i - 1]);
        top.Put(hx - dir, y + 1, 'b');
        return;
    }
    for (int i = 1; i <= tail; ++i) top.Put(hx - dir * i, y + (i > 2 ? 1 : 0), i < tail ? 'v' : 'V');
    top.Put(hx - dir, y + 1, 'V');
}

void Springs(Pic& under, const CastMember& c, const Motion& m, int height) {
    for (int leg = 0; leg < 2; ++leg) {
        const int x = leg == 0 ? c.backLegX + m.backDx : c.frontLegX + m.frontDx;
        const int up = leg == 0 ? m.backUp : m.frontUp;
        const int top = kFeetY - up - m.lift + 1;
        for (int i = 0; i < height; ++i) under.Span(x - (i % 2), top + i, 4, i % 2 == 0 ? 'w' : 'H');
    }
}

const char* const kStarHat[] = {
    "..y..",  //
    "yyfyy",  //
    ".yyy.",  //
    ".Y.Y.",  //
};

void StarHat(Pic& top, const CastMember& c, int lift) {
    top.Stamp(c.topX - 2, c.topY - lift - 3, PixelMap{kStarHat, 4});
}

// The sprout of form 1: two leaves on a stem.
void Sprout(Pic& top, const CastMember& c, int lift, bool big) {
    const int y = c.topY - lift;
    top.Put(c.topX, y - 1, 'G');
    top.Put(c.topX - 1, y - 2, 'g');
    top.Put(c.topX + 1, y - 2, 'l');
    top.Put(c.topX, y - 2, 'G');
    if (big) {
        // On a token the two leaves open wide and pale, so they part from a green head.
        top.Put(c.topX, y - 3, 'G');
        top.Put(c.topX - 1, y - 3, 'l');
        top.Put(c.topX - 2, y - 3, 'l');
        top.Put(c.topX - 2, y - 4, 'f');
        top.Put(c.topX + 1, y - 3, 'l');
        top.Put(c.topX + 2, y - 3, 'l');
        top.Put(c.topX + 2, y - 4, 'f');
        top.Put(c.topX - 1, y - 2, 'l');
    }
}

void Sparkles(Pic& p, int phase, bool big) {
    // Raw positions around the figure, two sets that take turns.
    struct Spot {
        int x, y;
    };
    constexpr Spot kBig[2][3] = {{{2, 6}, {20, 11}, {3, 22}}, {{19, 4}, {1, 15}, {20, 23}}};
    constexpr Spot kSmall[2][2] = {{{1, 3}, {14, 12}}, {{14, 8}, {1, 14}}};  // clear of the form's badge
    const int n = big ? 3 : 2;
    for (int i = 0; i < n; ++i) {
        const Spot s = big ? kBig[phase][i] : kSmall[phase][i];
        if (p.At(s.x, s.y) != 0)
            continue;
        p.SetRaw(s.x, s.y, 'w');
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& o : d) {
            const int x = s.x + o[0], y = s.y + o[1];
            if (x >= 0 && y >= 0 && x < p.width() && y < p.height() && p.At(x, y) == 0)
                p.SetRaw(x, y, big ? 'm' : 'V');  // on a panel's pale gold Star tile, violet reads
        }
    }
}

// Tokens are seen from a distance on a busy board, so they are the panel figure blown up: the outer ink
// comes off, the rest grows by a third across and up to an eighth in height about the feet, and a fresh,
// solid ink line goes back round it.
// Rows above a token's cell, and above the composed figure, for a figure thrown high by its springs: it
// keeps its whole outline and rim and is let down into the cell instead of losing its top.
constexpr int kTokenHeadroom = 10;
constexpr int kComposedHeadroom = 8;
constexpr int kTokenFeetRow = 25;  // cell row of the soles
// The figure's middle column in the composed picture, and where it lands in the cell.
constexpr int kComposedMiddle = 12, kComposedSoles = 4 + kFeetY + kComposedHeadroom;

// How much taller a token is than its panel figure, as a fraction: an eighth, or less for a figure
// whose hat or crown would otherwise leave the cell.
struct Growth {
    int num, den;
};

Pic Enlarge(const Pic& composed, Growth grow) {
    Pic bare = composed;
    for (int y = 0; y < composed.height(); ++y) {
        for (int x = 0; x < composed.width(); ++x) {
            const bool outer =
                composed.At(x, y) == 'k' && (composed.At(x - 1, y) == 0 || composed.At(x + 1, y) == 0 ||
                                             composed.At(x, y - 1) == 0 || composed.At(x, y + 1) == 0);
            if (outer)
                bare.SetRaw(x, y, 0);
        }
    }
    Pic big(kSheetCellWidth, kSheetCellHeight + kTokenHeadroom, 0, 0);
    const int soles = kTokenFeetRow + kTokenHeadroom;
    for (int y = 0; y < big.height(); ++y) {
        // Rows counted up from the soles.
        const int up = soles - y;
        const int fromY = kComposedSoles - (up >= 0 ? up * grow.den / grow.num
                                                    : -((-up * grow.den + grow.num - 1) / grow.num));
        for (int x = 0; x < big.width(); ++x) {
            // Three columns become four, mirrored about the middle so left and right grow alike.
            const int twice = 2 * x + 1 - kSheetCellWidth;  // 2 * (x - middle of the cell)
            const int offset = twice >= 0 ? twice * 3 / 8 : -((-twice * 3 + 7) / 8);
            // The two outer columns each side are kept for the ink and the rim; a wing tip ends there.
            const bool margin = x < 2 || x >= kSheetCellWidth - 2;
            big.SetRaw(x, y, margin ? 0 : bare.At(kComposedMiddle + offset, fromY));
        }
    }
    return big;
}

// The token's base on the ground under the feet, an inked oval in the character's own colour (painted
// by Paint); it stays on the ground when the figure hops. Four tokens on one square stand four pixels
// apart and hide each other's bodies, but every base still shows its end, so four colours say four.
void GroundShadow(Pic& pic) {
    constexpr struct {
        int row, from, to;
    } kRows[] = {{kTokenFeetRow + 1, 3, 19}, {kTokenFeetRow + 2, 4, 18}, {kTokenFeetRow + 3, 6, 16}};
    for (const auto& r : kRows) {
        for (int x = r.from; x <= r.to; ++x) {
            // The base takes the place of the pale rim under the soles; a figure's own ink stays.
            if (r.row >= pic.height() || (pic.At(x, r.row) != 0 && pic.At(x, r.row) != 'q'))
                continue;
            const bool end = x == r.from || x == r.to || r.row == kTokenFeetRow + 3;
            pic.SetRaw(x, r.row, end ? 'k' : '_');
        }
    }
}

// Each character's base: eleven hues far apart, each near the character's own main colour.
Rgb BaseColour(int character) {
    switch (character) {
        case 0:
            return pal::kRed;
        case 1:
            return {64, 86, 220};
        case 2:
            return pal::kGold;
        case 3:
            return pal::kOrange;
        case 6:
            return pal::kPink;
        case 7:
            return {146, 78, 204};
        case 8:
            return pal::kSilver;
        case 9:
            return pal::kBrown;
        case 10:
            return {176, 214, 60};
        case 11:
            return {40, 150, 64};
        case 12:
            return pal::kNavy;
        default:
            return pal::kGrey;
    }
}

// The figure facing right, in palette symbols, in the panel figure's own size.
Pic Assemble(const Build& b) {
    const CastMember& c = CastMemberOf(b.character);
    Motion m = MotionOf(b.pose);
    const int form = b.form;
    const int springs = form == 3 ? (b.pose == Pose::kHopUp     ? 4
                                     : b.pose == Pose::kHopDown ? 1
                                                                : kSpringHeight)
                                  : 0;
    m.lift += springs;
    if (!b.big && form == 3)
        m.lift -= 1;
    // Token figures get spare rows above, so one thrown high keeps its outline and is let down instead.
    Pic pic = b.big ? Pic(kSheetCellWidth, kSheetCellHeight + kComposedHeadroom, 4, 4 + kComposedHeadroom)
                    : Pic(16, 24, 0, 0);

    // Behind the body: tail, cape, wings.
    Pic back = pic.Blank();
    if (c.tail.count > 0)
        back.Stamp(c.tailX, c.tailY - m.lift + m.squash, c.tail);
    if (form == 1)
        Cape(back, c, m.lift, m.squash, m.phase, b.big);
    const bool wingsUp = b.pose == Pose::kHopUp || b.pose == Pose::kVertical ||
                         ((b.pose == Pose::kStep || b.pose == Pose::kIdle) && m.phase == 1);
    pic.Lay(back, Pic::Ring::kOnGround);

    Pic body = pic.Blank();
    Leg(body, c.backLegX, c.hipY + m.squash, m.backDx, m.backUp, m.lift, Shade(c.leg), Shade(c.shoe));
    Leg(body, c.frontLegX, c.hipY + m.squash, m.frontDx, m.frontUp, m.lift, c.leg, c.shoe);
    body.Stamp(c.bodyX, c.bodyY - m.lift + m.squash, c.body);
    pic.Lay(body, Pic::Ring::kEverywhere);
    // Springs take the place of the outline under the shoes, so they stay fastened to the feet.
    if (springs > 0) {
        Pic under = pic.Blank();
        Springs(under, c, m, springs);
        pic.Lay(under, Pic::Ring::kOnGround);
    }

    const int sy = c.shoulderY - m.lift + m.squash;
    Pic arm = pic.Blank();
    if (form == 1)
        Collar(arm, c, m.lift, m.squash);
    Arm(arm, c.shoulderX, sy, m.handDx, m.handDy, c.sleeve, c.hand);
    pic.Lay(arm, Pic::Ring::kOnGround);

    Pic extra = pic.Blank();
    if (form == 2)
        Sword(extra, c.shoulderX + m.handDx, sy + m.handDy, b.big);
    // The token is the panel figure grown, and has no more room behind it than the panel has: both
    // fold the near wing over the back.
    if (form == 1)
        Sprout(extra, c, m.lift - m.squash, b.big);
    if (form == 4)
        Wings(extra, c, m.lift - m.squash, wingsUp);
    if (form == 5)
        Comet(extra, c, m.lift - m.squash, (b.pose == Pose::kStand ? 0 : 1) ^ m.phase, b.big);
    if (form == 6)
        StarHat(extra, c, m.lift - m.squash);
    pic.Lay(extra, Pic::Ring::kEverywhere);
    return pic;
}

Growth GrowthOf(int character, int form) {
    constexpr Growth kUsual = {9, 8};
    // Rows the standing figure may reach above its soles: all but the ink and the rim at the top.
    constexpr int kRoom = kTokenFeetRow - 2;
    const int height = kComposedSoles - (Assemble({character, form, Pose::kStand, true}).TopRow() + 1);
    return height * kUsual.num / kUsual.den > kRoom ? Growth{kRoom, height} : kUsual;
}

// The finished picture: the panel figure as it is, or grown into a token.
// Without the pale rim and the shadow, a token is only its inked figure, cut from the same rows.
Pic Compose(const Build& b, bool rimAndShadow = true) {
    Pic pic = Assemble(b);
    if (b.big) {
        pic = Enlarge(pic, GrowthOf(b.character, b.form));
        pic.Outline('k');
        Pic rimmed = pic;
        rimmed.Rim('q');
        const int top = rimmed.TopRow();
        pic =
            (rimAndShadow ? rimmed : pic).Rows(top < kTokenHeadroom ? top : kTokenHeadroom, kSheetCellHeight);
        if (rimAndShadow)
            GroundShadow(pic);
    }
    if (b.form == 6)
        Sparkles(pic, MotionOf(b.pose).phase, b.big);
    return pic;
}

// How a composed picture is painted: in its own colours, or shielded. A shielded figure keeps its own
// colours, lit towards a warm white, its ink and its base; its pale rim turns gold with a glint that
// runs round it with the pose. Shown every other frame against the plain picture, the figure stays
// and only the light on it shimmers.
enum class Look { kPlain, kShimmer };
constexpr Rgb kShimmerLight = {255, 246, 214};
constexpr Rgb kShimmerGold = {250, 204, 62};

Rgb ShimmerColour(char s, int i, int j, int phase) {
    if (s == 'k')
        return pal::kInk;
    if (s == 'q')
        return (i + j + phase) % 4 == 0 ? kWhite : kShimmerGold;
    // Lit, never darker: a white stays white.
    const Rgb c = PaletteColour(s), lit = Mix(c, kShimmerLight, 88);
    return {std::max(c.r, lit.r), std::max(c.g, lit.g), std::max(c.b, lit.b)};
}

// Copies a composed figure into the image, turned to face left when asked; empty pixels are left alone.
// A token's base takes the colour of `character`, lit along its top row. A crest on the Star form's pale
// gold tile is cast in bronze, or it would vanish there.
void Paint(Image& image, int x, int y, const Pic& pic, bool left, Look look, int character = -1,
           int phase = 0, bool bronze = false) {
    for (int j = 0; j < pic.height(); ++j) {
        for (int i = 0; i < pic.width(); ++i) {
            const char s = pic.At(left ? pic.width() - 1 - i : i, j);
            if (s == 0)
                continue;
            Rgb c = look == Look::kShimmer ? ShimmerColour(s, left ? pic.width() - 1 - i : i, j, phase)
                                           : PaletteColour(s);
            if (bronze && (s == 'y' || s == 'f' || s == 'Y'))
                c = GoldColour(s, 3);
            if (s == '_' && character >= 0)
                c = j == kTokenFeetRow + 1 ? Lighter(BaseColour(character), 70) : BaseColour(character);
            image.Set(x + i, y + j, c);
        }
    }
}

// A token's pennant in its character's colour, on a staff planted in the base at the token's right,
// whichever way the figure faces. Tokens on one square stand four pixels apart and the first player's
// in front, so each one's rightmost columns are never covered: there every pennant shows.
// Painted after the figure: in front of its pale rim, behind the figure itself.
void Pennant(Image& image, int x, int y, int character, Look look, const Pic& figure, bool left) {
    constexpr int kLeft = 16;
    // clang-format off
    constexpr const char* kRows[] = {
        "..qqqq.",
        ".qkkkkq",
        ".qkAAkq",
        ".qkCCkq",
        ".qkCCkq",
        ".qkCCkq",
        ".qkkkkq",
        ".qkqqq.",
    };
    // clang-format on
    const Rgb colour = BaseColour(character);
    auto put = [&](int i, int j, char s) {
        const Rgb c = s == 'q'   ? (look == Look::kShimmer ? kShimmerGold : PaletteColour('q'))
                      : s == 'k' ? pal::kInk
                      : s == 'A' ? Lighter(colour, 70)
                                 : colour;
        // The cloth flies in front of everything: it is what shows of a token behind others.
        const char under = figure.At(left ? figure.width() - 1 - (kLeft + i) : kLeft + i, j);
        if (under == 0 || under == 'q' || (j < 8 && s != 'q'))
            image.Set(x + kLeft + i, y + j, c);
    };
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 7; ++i) {
            if (kRows[j][i] != '.')
                put(i, j, kRows[j][i]);
        }
    }
    for (int j = 8; j <= kTokenFeetRow; ++j) put(1, j, 'q'), put(2, j, 'k'), put(3, j, 'q');
}

Image BlankSheet() {
    Image sheet(kSheetSize, kSheetSize, kWhite);
    sheet.Fill(0, 0, kSheetColumns * kSheetCellWidth, kSheetRows * kSheetCellHeight, kCyan);
    return sheet;
}

constexpr Pose kTokenPoses[4] = {Pose::kStand, Pose::kStep, Pose::kStride, Pose::kVertical};

// The figure's own picture for panels: drawn as the character or, for 0 to 3 shielded, the shared one.
int FigureOf(int character, bool shield) {
    return (shield && character < 4) ? kSharedShieldFigure : character;
}

// Characters 0 to 3 share one shield picture, shown every other frame in place of the player's own.
// A figure there would stand for the wrong character three times in four, and a see-through ring
// leaves the square empty, so the shared picture is the shield itself: a gold crest standing where the
// figure stands, the form's emblem on it (a plain star in the plain form), a glint that moves with the
// pose. The token reads as a player showing its shield, never as someone else or as nobody.
// How high the crest bobs: a little with every step, high on the hop up.
int CrestLift(int form, Pose pose, bool big) {
    constexpr int kLift[] = {0, 2, 1, 3, 4, 2, 1};  // by Pose
    const int lift = kLift[static_cast<int>(pose)] + (form == 3 && pose == Pose::kHopUp ? 1 : 0);
    return std::min(big ? 5 : 1, lift);
}

Pic SharedCrest(int form, Pose pose, bool big) {
    Pic out = big ? Pic(kSheetCellWidth, kSheetCellHeight, 0, 0) : Pic(16, 24, 0, 0);
    const int w = big ? 13 : 11, h = big ? 17 : 15;
    const int left = big ? 5 : 2;
    const int lift = CrestLift(form, pose, big);
    const int top = (big ? kTokenFeetRow - h - 1 : 22 - h) - lift;
    // The heater shape: straight sides for the upper three fifths, then curving in to a point.
    auto half = [&](int r) {
        const int straight = h * 3 / 5;
        if (r < straight)
            return w / 2;
        const double t = static_cast<double>(r - straight + 1) / (h - straight);
        return static_cast<int>(std::lround((w / 2) * std::sqrt(std::max(0.0, 1 - t * t))));
    };
    const int mid = left + w / 2;
    for (int r = 0; r < h; ++r) {
        const int hw = half(r);
        for (int x = mid - hw; x <= mid + hw; ++x) out.SetRaw(x, top + r, 'y');
    }
    // Shading: a pale band down the left, bronze down the right, and a glint that slides with the pose.
    const int glint = 1 + static_cast<int>(pose) % 4 * (h / 5);
    for (int r = 0; r < h; ++r) {
        const int hw = half(r);
        if (hw >= 2) {
            out.SetRaw(mid - hw + 1, top + r, 'f');
            out.SetRaw(mid + hw, top + r, 'Y');
        }
        if (r >= glint && r < glint + 2 && hw >= 3)
            out.SetRaw(mid - hw + 2, top + r, 'w');
    }
    if (form == 0 || !big) {
        // An embossed star in the middle of the upper part.
        const int cy = top + h * 2 / 5;
        constexpr const char* kStar[4] = {"..Y..", "YYYYY", ".YYY.", ".Y.Y."};
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 5; ++i) {
                if (kStar[j][i] == 'Y')
                    out.SetRaw(mid - 2 + i, cy - 2 + j, 'Y');
            }
        }
    }
    out.Outline('k');
    if (big) {
        out.Rim('q');
        GroundShadow(out);
    }
    return out;
}

// Behind a panel figure in a form: the form's own colour, as on its square, framed as a tile, with the
// form's emblem in the top corner beside the name. The plain form stands on the bare panel.
// The tile's left and top edges lie past the cell, where the screen and the panel above end it.
void FormTile(Image& cell, int form) {
    if (form == 0)
        return;
    const Rgb tint = pal::kFormTint[form];
    RoundPlate(cell, -1, -1, cell.width() + 1, cell.height() + 1, 2, tint, Darker(tint, 170));
    DrawFormBadge(cell, cell.width() - kFormBadgeSize, 0, form);
}

// A panel figure's glints: two outline pixels turned white, high on one side and low on the other,
// swapping sides with the frame.
void Twinkle(Pic& pic, int frame) {
    const int w = pic.width(), h = pic.height();
    for (int k = 0; k < 2; ++k) {
        const bool fromLeft = (k == 0) != (frame == 1);
        const int row = k == 0 ? h / 3 : h * 2 / 3;
        for (int n = 0; n < w; ++n) {
            const int x = fromLeft ? n : w - 1 - n;
            if (pic.At(x, row) != 0) {
                if (pic.At(x, row) == 'k')
                    pic.SetRaw(x, row, 'w');
                break;
            }
        }
    }
}

// One token cell: the shared crest, or the figure with its pennant, plain or shimmering.
void PaintToken(Image& sheet, int x, int y, int who, int character, int form, Pose pose, bool left,
                bool shield) {
    if (who == kSharedShieldFigure) {
        Paint(sheet, x, y, SharedCrest(form, pose, true), left, Look::kPlain, character);
        if (form == 0)
            return;
        // The emblem turns with the crest, so a crest facing left is the mirror of one facing right.
        Image badge(kFormBadgeSize, kFormBadgeSize, kCyan);
        DrawFormBadge(badge, 0, 0, form);
        const int lift = CrestLift(form, pose, true);
        const int bx = 5 + 13 / 2 - 3, by = kTokenFeetRow - 17 - 1 - lift + 3;
        for (int j = 0; j < kFormBadgeSize; ++j) {
            for (int i = 0; i < kFormBadgeSize; ++i) {
                const Rgb c = badge.At(i, j);
                if (!(c == kCyan))
                    sheet.Set(x + (left ? kSheetCellWidth - 1 - (bx + i) : bx + i), y + by + j, c);
            }
        }
        return;
    }
    const Look look = shield ? Look::kShimmer : Look::kPlain;
    const Pic figure = Compose({who, form, pose, true});
    Paint(sheet, x, y, figure, left, look, character, static_cast<int>(pose));
    Pennant(sheet, x, y, character, look, figure, left);
}

}  // namespace

void DrawCharacterFigure(Image& image, int x, int y, int character, int form, int frame, bool shield) {
    const Pose pose = frame == 0 ? Pose::kStand : Pose::kIdle;
    const int who = FigureOf(character, shield);
    if (who == kSharedShieldFigure) {
        Paint(image, x, y, SharedCrest(form, pose, false), false, Look::kPlain, -1, 0, form == 6);
        return;
    }
    Pic pic = Compose({who, form, pose, false});
    if (shield) {
        // Two glints on the figure's outline, on the other side each frame.
        Twinkle(pic, frame);
    }
    Paint(image, x, y, pic, false, shield ? Look::kShimmer : Look::kPlain);
}

Image DrawTokenSheet(int character, bool shield) {
    Image sheet = BlankSheet();
    const int who = FigureOf(character, shield);
    for (int form = 0; form < kSheetRows; ++form) {
        for (int col = 0; col < kSheetColumns; ++col) {
            const Pose pose = kTokenPoses[col % 4];
            PaintToken(sheet, col * kSheetCellWidth, form * kSheetCellHeight, who, character, form, pose,
                       col >= 4, shield);
        }
    }
    return sheet;
}

Image DrawFigureStrip(int character) {
    const bool withShieldRows = character >= 6;
    const int rows = withShieldRows ? 14 : 7;
    Image strip(32, rows * 24, kCyan);
    // The panel is drawn first and the figure cell copied over it, so the cell carries the panel's own
    // corner as its ground. The guardian shares character 0's.
    const Image panels = DrawPanelBackgrounds();
    const int panel = character == kSharedShieldFigure ? 0 : character;
    for (int row = 0; row < rows; ++row) {
        for (int frame = 0; frame < 2; ++frame) {
            Image cell(16, 24);
            for (int j = 0; j < 24; ++j) {
                for (int i = 0; i < 16; ++i) cell.Set(i, j, panels.At(i, panel * 96 + j));
            }
            FormTile(cell, row % 7);
            DrawCharacterFigure(cell, 0, 0, character, row % 7, frame,
                                character == kSharedShieldFigure || row >= 7);
            strip.Blit(cell, frame * 16, row * 24);
        }
    }
    return strip;
}

void DrawHopRow(Image& sheet, int y, int character, bool shield) {
    const int who = FigureOf(character, shield);
    for (int col = 0; col < kSheetColumns; ++col) {
        const int form = (col / 2) % 2 == 0 ? 3 : 5;
        const Pose pose = col % 2 == 0 ? Pose::kHopUp : Pose::kHopDown;
        PaintToken(sheet, col * kSheetCellWidth, y, who, character, form, pose, col >= 4, shield);
    }
}

Image DrawHopSheet(bool shield) {
    Image sheet = BlankSheet();
    for (int row = 0; row < 7; ++row) DrawHopRow(sheet, row * kSheetCellHeight, row + 6, shield);
    return sheet;
}
