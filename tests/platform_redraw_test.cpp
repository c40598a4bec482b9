// Redrawing only what changed, piece by piece: the region, the culling and
// the changes between two lists, each held to what composing everything gives.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/d3dx8.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "platform/redraw.h"
#include "tests/platform_bytes.h"

namespace {

using platform::Box;
using platform::Draw;
using platform::PixelBuffer;
using platform::Region;
using platform::Span;

constexpr int kWidth = 64, kHeight = 48;

// Compares each pair once, so a region with no box or a single one passes.
bool Disjoint(const Region& region) {
    for (int a = 0; a < region.Count(); ++a)
        for (int b = a + 1; b < region.Count(); ++b)
            if (region[a].Overlaps(region[b]))
                return false;
    return true;
}

// Goes cell by cell because several boxes of the region may cover one added box between them. An
// empty box has no cells and counts as covered.
bool Covers(const Region& region, const Box& box) {
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            bool inside = false;
            for (int i = 0; i < region.Count() && !inside; ++i)
                inside = region[i].Contains(Box{x, y, x + 1, y + 1});
            if (!inside)
                return false;
        }
    return true;
}

struct RegionCase {
    const char* name;
    std::vector<Box> added;
    int boxes;     // how many the region keeps
    int64_t area;  // what they cover; -1 when only covering matters
};

class RegionAdds : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionAdds, CoverWhatWasAddedInBoxesThatNeverOverlap) {
    const RegionCase& c = GetParam();
    Region region;
    for (const Box& box : c.added) region.Add(box);
    EXPECT_EQ(region.Count(), c.boxes);
    EXPECT_LE(region.Count(), Region::kMostBoxes);
    EXPECT_TRUE(Disjoint(region));
    for (const Box& box : c.added) EXPECT_TRUE(Covers(region, box)) << box.left << "," << box.top;
    if (c.area >= 0) {
        EXPECT_EQ(region.Area(), c.area);
    }
}

// The first twenty boxes do not touch one another: box 1 starts at (37, 53), and box 17, where
// both coordinates have wrapped, at (29, 21). A region that holds fewer than twenty must therefore
// join boxes that are apart, which is why that case checks the coverage and not the area.
std::vector<Box> Scattered(int count) {
    std::vector<Box> boxes;
    for (int i = 0; i < count; ++i) boxes.push_back(Box{(i * 37) % 600, (i * 53) % 440, 0, 0});
    for (Box& b : boxes) {
        b.right = b.left + 12;
        b.bottom = b.top + 9;
    }
    return boxes;
}

// Joined boxes become the rectangle around them, so an area may exceed what was added. The
// overlapping pair covers 400 + 400 - 100 = 700 pixels, yet its join is 30 x 30 = 900. The chain
// ends as 50 x 10 = 500, because the third box links two that were kept apart until then.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionAdds,
    ::testing::Values(RegionCase{"nothing", {}, 0, 0}, RegionCase{"empty_box", {{5, 5, 5, 9}}, 0, 0},
                      RegionCase{"far_apart", {{0, 0, 10, 10}, {100, 100, 110, 110}}, 2, 200},
                      RegionCase{"inside_another", {{0, 0, 50, 50}, {10, 10, 20, 20}}, 1, 2500},
                      RegionCase{"overlapping", {{0, 0, 20, 20}, {10, 10, 30, 30}}, 1, 900},
                      RegionCase{"side_by_side", {{0, 0, 10, 20}, {10, 0, 30, 20}}, 1, 600},
                      // A walking token: where it was and where it is now.
                      RegionCase{"moved_a_little", {{100, 50, 124, 82}, {105, 50, 129, 82}}, 1, 29 * 32},
                      // Three boxes that chain: the first two joined reach the third.
                      RegionCase{"chain", {{0, 0, 10, 10}, {40, 0, 50, 10}, {5, 5, 45, 8}}, 1, 500},
                      RegionCase{"more_than_it_keeps", Scattered(20), Region::kMostBoxes, -1},
                      RegionCase{"whole_screen_first",
                                 {{0, 0, 640, 480}, {3, 4, 50, 60}, {600, 400, 640, 480}},
                                 1,
                                 640 * 480}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

// Random pictures, keyed sprite sheets among them (clear or opaque pixels only).
struct Pictures {
    // Draws point at these elements, so the Pictures object must outlive every list made from it,
    // and the vector must not grow after construction.
    std::vector<PixelBuffer> buffers;
    explicit Pictures(std::mt19937& random) {
        for (int i = 0; i < 6; ++i) {
            PixelBuffer b;
            b.Resize(16 + i * 7, 12 + i * 5);
            bool keyed = i % 2 == 1;
            for (uint32_t& p : b.pixels) {
                p = random() & 0xFFFFFF;
                // About a third of a keyed picture becomes clear. A clear pixel is then set to 0
                // altogether, so 0x00123456 does not keep a colour that a see-through pixel should
                // not have. Pictures with an even index keep a top byte of 0 and are drawn as
                // copies, not blended.
                if (keyed)
                    p |= random() % 3 == 0 ? 0u : 0xFF000000u;
                if (keyed && (p >> 24) == 0)
                    p = 0;
            }
            buffers.push_back(std::move(b));
        }
    }
};

// Gives a fill about one time in five and a picture otherwise. The span may come out empty, for
// example when a fill gets width 0, so callers pass their lists through Drawable before composing.
Draw RandomDraw(std::mt19937& random, const Pictures& pictures) {
    int kind = static_cast<int>(random() % 5);
    Draw d{};
    if (kind == 0) {
        d.kind = Draw::Fill;
        // One of four greys: 0, 0x3F3F3F, 0x7E7E7E or 0xBDBDBD. With so few, separate fills often
        // share a content value.
        d.content = random() % 4 * 0x3F3F3F;
        int x = static_cast<int>(random() % kWidth), y = static_cast<int>(random() % kHeight);
        // A fill has no source picture, so the canvas size stands in for the source bounds and the
        // same point serves as source and target.
        d.span = platform::Clip(
            RECT{x, y, x + static_cast<LONG>(random() % 40), y + static_cast<LONG>(random() % 30)}, kWidth,
            kHeight, x, y, kWidth, kHeight);
        return d;
    }
    size_t which = random() % pictures.buffers.size();
    const PixelBuffer& source = pictures.buffers[which];
    // Odd pictures are sheets drawn as sprites, even ones opaque copies.
    d.kind = which % 2 == 1 ? Draw::Blend : Draw::Copy;
    d.source = &source;
    // The index can stand for the pixels because the pictures do not change once built: equal
    // content means equal pixels.
    d.content = which;
    LONG left = static_cast<LONG>(random() % source.width), top = static_cast<LONG>(random() % source.height);
    // The rectangle is at least one pixel each way but may run past the right or bottom of the
    // picture, which leaves Clip to cut it at the source edge.
    RECT rect{left, top, left + 1 + static_cast<LONG>(random() % source.width),
              top + 1 + static_cast<LONG>(random() % source.height)};
    if (random() % 4 == 0)
        rect = RECT{0, 0, source.width, source.height};
    // The target x runs from -10 to 63 and y from -10 to 47, so draws hang over each edge of the
    // canvas. One cut at the left or top must also start further into its source.
    d.span =
        platform::Clip(rect, source.width, source.height, static_cast<LONG>(random() % (kWidth + 10)) - 10,
                       static_cast<LONG>(random() % (kHeight + 10)) - 10, kWidth, kHeight);
    return d;
}

// Keeps the order of the draws that remain, since a later draw paints over an earlier one.
std::vector<Draw> Drawable(std::vector<Draw> draws) {
    std::vector<Draw> kept;
    for (const Draw& d : draws)
        if (!d.span.Empty())
            kept.push_back(d);
    return kept;
}

// Every draw at once, over the whole buffer: what the game composed before.
void ComposeAll(const std::vector<Draw>& draws, PixelBuffer& target) {
    // One box as large as the target leaves nothing out, which makes this the reference that
    // partial composing is measured against.
    Region whole;
    whole.Add(Box{0, 0, target.width, target.height});
    platform::ComposeInside(draws, whole, target);
}

// The next frame's list: the last one with a few of the changes frames make.
std::vector<Draw> NextFrame(std::mt19937& random, const Pictures& pictures, std::vector<Draw> draws) {
    int changes = static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
        // An empty list gives 0, which avoids a division by zero and is still a valid place to
        // insert.
        size_t at = draws.empty() ? 0 : random() % draws.size();
        switch (random() % 6) {
            case 0:  // moved
                if (!draws.empty()) {
                    Span& s = draws[at].span;
                    int dx = static_cast<int>(random() % 7) - 3;
                    // Only the target moves; the source part stays the same. The clamp keeps the
                    // span on the canvas, since nothing clips it again: a span 20 wide at x = 43
                    // moved by 3 stops at 64 - 20 = 44.
                    s.dx = std::max(0, std::min(kWidth - s.width, s.dx + dx));
                }
                break;
            case 1:  // another picture or colour
                if (!draws.empty())
                    draws[at] = RandomDraw(random, pictures);
                break;
            case 2:  // new
                draws.insert(draws.begin() + static_cast<std::ptrdiff_t>(at), RandomDraw(random, pictures));
                break;
            case 3:  // gone
                if (!draws.empty())
                    draws.erase(draws.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 4:  // two drawn in the other order
                // The last draw has no follower to change places with, so the list then stays as
                // it is.
                if (at + 1 < draws.size())
                    std::swap(draws[at], draws[at + 1]);
                break;
            default:  // the same frame again
                break;
        }
    }
    // A replaced or inserted draw may have an empty span, so the list is filtered again before it
    // is handed on.
    return Drawable(draws);
}

// Two buffers follow the same frames: `whole` is composed in full each time, `changed` only inside
// the region that AddChanges reports between two culled lists. They must agree after every frame,
// because a pixel missed once would stay wrong in the frames after it.
TEST(Redraw, FramesComposedWhereTheyChangedEqualFramesComposedWhole) {
    // The fixed seed repeats the same trials on each run of a build, so a trial and frame named in
    // a failure can be found again.
    std::mt19937 random(2026);
    Pictures pictures(random);
    for (int trial = 0; trial < 400; ++trial) {
        PixelBuffer whole, changed;
        whole.Resize(kWidth, kHeight);
        for (uint32_t& p : whole.pixels) p = random() & 0xFFFFFF;
        // Both start from the same noise. Neither buffer is wiped between frames, so a pixel that
        // no draw covers keeps its earlier value in both.
        changed = whole;
        std::vector<Draw> frame;
        int count = static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i) frame.push_back(RandomDraw(random, pictures));
        frame = Drawable(frame);
        std::vector<Draw> composed;  // what `changed` was last composed from
        bool first = true;
        for (int f = 0; f < 6; ++f) {
            ComposeAll(frame, whole);
            std::vector<Draw> culled = frame;
            platform::Cull(culled);
            Region region;
            // The noise was not composed from any list, so there is nothing to compare with yet
            // and the first frame takes the whole canvas.
            if (first)
                region.Add(Box{0, 0, kWidth, kHeight});
            else
                platform::AddChanges(composed, culled, region);
            ASSERT_TRUE(Disjoint(region));
            platform::ComposeInside(culled, region, changed);
            ASSERT_EQ(changed.pixels, whole.pixels) << "trial " << trial << ", frame " << f;
            // The culled list is kept, not the full frame. A draw that was hidden and now comes
            // into view must look new to AddChanges; compared with the full frame it would seem to
            // have been there already.
            composed = culled;
            first = false;
            frame = NextFrame(random, pictures, frame);
        }
    }
}

TEST(Redraw, CullingChangesNoPixel) {
    std::mt19937 random(7);
    Pictures pictures(random);
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<Draw> draws;
        int count = 1 + static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i) draws.push_back(RandomDraw(random, pictures));
        draws = Drawable(draws);
        // A large opaque draw now and then, as a help page is.
        if (random() % 2 == 0) {
            Draw cover{Draw::Fill, nullptr, 0x123456, Span{0, 0, 0, 0, 0, 0}};
            int left = static_cast<int>(random() % 20), top = static_cast<int>(random() % 20);
            // The cover reaches the right edge and is at least 48 - 19 - 9 = 20 rows high, so it
            // is never empty.
            cover.span =
                Span{left, top, left, top, kWidth - left, kHeight - top - static_cast<int>(random() % 10)};
            // The place may be anywhere from first, where the cover hides nothing but the
            // background, to last, where it hides all that lies beneath it. Adding 1 also keeps
            // the modulus above zero for an empty list.
            draws.insert(draws.begin() + static_cast<std::ptrdiff_t>(random() % (draws.size() + 1)), cover);
        }
        std::vector<Draw> culled = draws;
        platform::Cull(culled);
        EXPECT_LE(culled.size(), draws.size());
        PixelBuffer all, fewer;
        all.Resize(kWidth, kHeight);
        // With noise underneath, a draw that was cut too far lets the background through and shows
        // up as a wrong pixel.
        for (uint32_t& p : all.pixels) p = random() & 0xFFFFFF;
        fewer = all;
        ComposeAll(draws, all);
        ComposeAll(culled, fewer);
        ASSERT_EQ(fewer.pixels, all.pixels) << "trial " << trial;
    }
}

// The numbers of a Span are source x and y, target x and y, then width and height. Span{72, 0, 50,
// 25, 24, 24} takes 24 x 24 pixels from (72, 0) and puts them at (50, 25).
Draw Copy(const PixelBuffer* source, uint64_t content, Span span) {
    return Draw{Draw::Copy, source, content, span};
}
Draw Sprite(const PixelBuffer* source, uint64_t content, Span span) {
    return Draw{Draw::Blend, source, content, span};
}

// The help page's frame as the game draws it: the board and a token, then the
// page's background over the whole screen, its text beside the icons, an arrow.
std::vector<Draw> HelpFrame(const PixelBuffer* picture) {
    return {Copy(picture, 1, Span{0, 0, 160, 0, 480, 480}), Sprite(picture, 2, Span{0, 0, 300, 200, 24, 32}),
            Copy(picture, 3, Span{0, 0, 0, 0, 640, 480}), Copy(picture, 4, Span{0, 0, 100, 0, 540, 480}),
            Sprite(picture, 5, Span{72, 0, 50, 25, 24, 24})};
}

TEST(Redraw, TheHelpPageHidesTheBoardAndKeepsOnlyTheIconsOfItsBackground) {
    PixelBuffer picture;
    std::vector<Draw> draws = HelpFrame(&picture);
    // The board covers x 160 to 640 and the token lies within it, so the background drawn later
    // hides both. The text covers x 100 to 640 of that background at full height, which leaves a
    // strip 100 wide. The arrow stands on that strip but, being a blended draw, may be see-through
    // and so hides nothing.
    platform::Cull(draws);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].content, 3u);  // the background, cut to the icon column
    EXPECT_EQ(draws[0].span.dx, 0);
    EXPECT_EQ(draws[0].span.width, 100);
    EXPECT_EQ(draws[0].span.height, 480);
    EXPECT_EQ(draws[1].content, 4u);
    EXPECT_EQ(draws[1].span.width, 540);
    EXPECT_EQ(draws[2].content, 5u);
    // One screen written, not three.
    int64_t written = 0;
    // The sum is 100 x 480 + 540 x 480 = 307200, exactly one screen, plus 576 for the arrow, which
    // is painted on top of the strip.
    for (const Draw& d : draws) written += platform::BoxOf(d.span).Area();
    EXPECT_EQ(written, 640 * 480 + 24 * 24);
}

TEST(Redraw, CutsAreMovedInTheSourceToo) {
    PixelBuffer picture;
    // A cover over the top 10 rows and the left 5 columns of a 20 x 20 copy.
    std::vector<Draw> draws = {Copy(&picture, 1, Span{3, 4, 10, 10, 20, 20}),
                               Copy(&picture, 2, Span{0, 0, 0, 0, 40, 20}),
                               Copy(&picture, 3, Span{0, 0, 10, 0, 5, 40})};
    // The first copy covers 10 to 30 both ways. Each cover spans a full side of it, so what
    // remains is still a rectangle: x 15 to 30 and y 20 to 30.
    platform::Cull(draws);
    ASSERT_EQ(draws.size(), 3u);
    // The source start moves by as much as the target start, 5 across and 10 down. Without that
    // the visible part would show the wrong piece of the picture.
    EXPECT_EQ(draws[0].span.sx, 3 + 5);
    EXPECT_EQ(draws[0].span.sy, 4 + 10);
    EXPECT_EQ(draws[0].span.dx, 15);
    EXPECT_EQ(draws[0].span.dy, 20);
    EXPECT_EQ(draws[0].span.width, 15);
    EXPECT_EQ(draws[0].span.height, 10);
}

struct ChangeCase {
    const char* name;
    // Both lists run from the bottom draw to the top one, so their order is part of what is
    // compared.
    std::vector<Draw> before, now;
    int64_t area;  // what must be composed again
};

class Changes : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(Changes, AreTheRectanglesOfDrawsWithoutAPartner) {
    const ChangeCase& c = GetParam();
    Region region;
    // The lists go in without culling, so the expected areas depend on the matching of draws alone
    // and not on what hides what.
    platform::AddChanges(c.before, c.now, region);
    EXPECT_EQ(region.Area(), c.area);
}

const PixelBuffer* const kNoPixels = nullptr;  // compared by content only
const Draw kBoard = Copy(kNoPixels, 1, Span{0, 0, 160, 0, 480, 480});
const Draw kPanel = Copy(kNoPixels, 2, Span{0, 0, 0, 0, 160, 96});
const Draw kToken = Sprite(kNoPixels, 3, Span{0, 0, 400, 300, 24, 32});
const Draw kTokenMoved = Sprite(kNoPixels, 3, Span{0, 0, 405, 300, 24, 32});
const Draw kMarker = Sprite(kNoPixels, 4, Span{24, 0, 200, 100, 16, 16});
// Same content and same place as kMarker, but read from x = 40 instead of 24: only the source part
// of the span tells the two apart.
const Draw kMarkerLit = Sprite(kNoPixels, 4, Span{40, 0, 200, 100, 16, 16});
const Draw kDice = Copy(kNoPixels, 5, Span{0, 0, 220, 390, 40, 40});

// A moved draw counts where it was and where it is. The token goes from x 400-424 to 405-429,
// which joins to 29 x 32 = 928, while a blinking marker stays in place and costs 256. When the
// token and marker swap order, only one of them can keep its partner; the expected area is the
// token's 24 x 32 = 768.
INSTANTIATE_TEST_SUITE_P(
    Cases, Changes,
    ::testing::Values(
        ChangeCase{"the_same_frame", {kBoard, kPanel, kToken, kMarker}, {kBoard, kPanel, kToken, kMarker}, 0},
        ChangeCase{"a_marker_blinks",
                   {kBoard, kToken, kMarker, kDice},
                   {kBoard, kToken, kMarkerLit, kDice},
                   16 * 16},
        ChangeCase{"the_token_walks",
                   {kBoard, kPanel, kToken, kDice},
                   {kBoard, kPanel, kTokenMoved, kDice},
                   29 * 32},
        ChangeCase{"a_marker_appears",
                   {kBoard, kPanel, kToken, kDice},
                   {kBoard, kPanel, kToken, kMarker, kDice},
                   16 * 16},
        ChangeCase{"a_marker_goes",
                   {kBoard, kMarker, kPanel, kToken, kDice},
                   {kBoard, kPanel, kToken, kDice},
                   16 * 16},
        // Two changes far apart cost each its own rectangle, not what lies between.
        ChangeCase{"two_changes",
                   {kBoard, kToken, kPanel, kMarker, kDice},
                   {kBoard, kTokenMoved, kPanel, kMarkerLit, kDice},
                   29 * 32 + 16 * 16},
        // The order changed: what two draws share may show the other now.
        ChangeCase{
            "drawn_the_other_way_round", {kBoard, kToken, kMarker}, {kBoard, kMarker, kToken}, 24 * 32},
        ChangeCase{"the_first_frame_after_nothing", {}, {kPanel, kDice}, 160 * 96 + 40 * 40}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// The display through its own calls, in orders the game never uses but a
// caller may: every step's back buffer and shown picture must be the same
// whichever way the display composes.
constexpr int kSheet = 170, kPhoto = 171, kOtherPhoto = 172;

std::vector<uint32_t> Pattern(int width, int height, uint32_t seed, bool keyed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The multiplier is odd, so the low 24 bits differ for all pixels of an unkeyed pattern up
        // to 2^24 of them. A piece copied from the wrong place therefore cannot match by chance.
        pixels[i] = static_cast<uint32_t>(i * 2654435761u + seed) & 0xFFFFFF;
        // Three pixels in every twelve take the key colour. The sheet is 96 wide, a multiple of
        // twelve, so they line up as upright stripes at columns 0-2, 12-14 and so on.
        if (keyed && (i / 3) % 4 == 0)
            pixels[i] = 0x00FFFF;  // the sheet's key colour
    }
    return pixels;
}

// Owns one reference to each interface it holds. A sequence that releases one early must set the
// pointer to null, or the destructor releases it a second time.
struct Scene {
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DSurface8* backBuffer = nullptr;
    IDirect3DSurface8* photo = nullptr;
    IDirect3DTexture8* sheet = nullptr;
    ID3DXSprite* sprite = nullptr;
    std::vector<std::vector<uint32_t>> looks;

    static IDirect3DDevice8* MakeDevice(IDirect3D8* direct3d) {
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = 640;
        parameters.BackBufferHeight = 480;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.Windowed = TRUE;
        IDirect3DDevice8* device = nullptr;
        direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device);
        return device;
    }
    static IDirect3DTexture8* MakeSheet(IDirect3DDevice8* device) {
        IDirect3DTexture8* texture = nullptr;
        // The key 0xFF00FFFF is Pattern's 0x00FFFF with full alpha, since pixels of a bitmap
        // without an alpha channel count as opaque when they are matched.
        D3DXCreateTextureFromResourceExA(device, nullptr, MAKEINTRESOURCE(kSheet), D3DX_DEFAULT, D3DX_DEFAULT,
                                         1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                         0xFF00FFFF, nullptr, nullptr, &texture);
        return texture;
    }
    static IDirect3DSurface8* MakePhoto(IDirect3DDevice8* device, int picture) {
        IDirect3DSurface8* surface = nullptr;
        // The same size as both photo resources, so loading either one fills the surface without
        // scaling.
        device->CreateImageSurface(200, 150, D3DFMT_X8R8G8B8, &surface);
        D3DXLoadSurfaceFromResourceA(surface, nullptr, nullptr, nullptr, MAKEINTRESOURCE(picture), nullptr, 0,
                                     0, nullptr);
        return surface;
    }

    Scene() {
        direct3d = Direct3DCreate8(D3D_SDK_VERSION);
        device = MakeDevice(direct3d);
        // GetBackBuffer adds a reference, which is why the back buffer is among the objects
        // released at the end.
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
        photo = MakePhoto(device, kPhoto);
        sheet = MakeSheet(device);
        D3DXCreateSprite(device, &sprite);
    }
    ~Scene() {
        // Objects go before the device that made them, and the device before the interface that
        // created it.
        for (IUnknown* object : std::vector<IUnknown*>{sprite, sheet, photo, backBuffer, device, direct3d})
            if (object != nullptr)
                object->Release();
    }

    void Clear(uint32_t colour) { device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 0.0f, 0); }
    void Copy(IDirect3DSurface8* from, RECT rect, POINT at, IDirect3DSurface8* to = nullptr) {
        device->CopyRects(from, &rect, 1, to != nullptr ? to : backBuffer, &at);
    }
    void Sprite(int x, int y, RECT rect = {0, 0, 48, 40}) {
        D3DXVECTOR2 at = {static_cast<float>(x), static_cast<float>(y)};
        sprite->Draw(sheet, &rect, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFF);
    }
    // A frame much like the game's: a ground, a picture, two sprites.
    void Frame(int tokenX) {
        // The clear covers the whole target, so a frame owes nothing to the one before. Two frames
        // with the same tokenX issue exactly the same calls.
        Clear(0xFF203040);
        Copy(photo, RECT{0, 0, 200, 150}, POINT{100, 60});
        Sprite(tokenX, 100);
        Sprite(400, 300, RECT{16, 8, 48, 40});
    }
    void Present() { device->Present(nullptr, nullptr, nullptr, nullptr); }
    // Copies the pixels at once, since later calls may change the buffers. The back buffer comes
    // first, or the shown picture where there is none, followed by the shown picture if there is
    // one. A look therefore adds one or two entries, and both ways of composing must add the same
    // number.
    void Look() {
        const uint32_t* back = headless::BackBuffer();
        const uint32_t* shown = headless::PresentedFrame();
        looks.emplace_back(back != nullptr ? back : shown, (back != nullptr ? back : shown) + 640 * 480);
        if (shown != nullptr)
            looks.emplace_back(shown, shown + 640 * 480);
    }
};

// Each sequence runs twice, once for each way of composing and each time on a new Scene, so it
// must not carry state from one run to the next.
struct Sequence {
    const char* name;
    std::function<void(Scene&)> run;
};

class DisplaySequences : public ::testing::TestWithParam<Sequence> {
protected:
    void SetUp() override {
        // The two photos differ only in their seed, 2 against 3, which changes every pixel;
        // showing the old one after a reload cannot go unnoticed.
        test_bytes::UseResources(
            {{{kResourceBitmap, kSheet}, test_bytes::Bmp24(96, 40, Pattern(96, 40, 1, true))},
             {{kResourceBitmap, kPhoto}, test_bytes::Bmp24(200, 150, Pattern(200, 150, 2, false))},
             {{kResourceBitmap, kOtherPhoto}, test_bytes::Bmp24(200, 150, Pattern(200, 150, 3, false))}});
    }
    void TearDown() override {
        // The mode is set outside any device and outlasts the Scene, so it is put back here in
        // case a test ended during its whole-frame run.
        headless::ComposeWholeFrames(false);
        headless::Reset();
    }

    static std::vector<std::vector<uint32_t>> Looks(const Sequence& sequence, bool whole) {
        // Set before the Scene exists, so that the device works in one mode from its creation to
        // its release.
        headless::ComposeWholeFrames(whole);
        std::vector<std::vector<uint32_t>> looks;
        {
            // The inner block ends the Scene before the live objects are counted. The looks are
            // moved out first because they would go with it.
            Scene scene;
            sequence.run(scene);
            looks = std::move(scene.looks);
        }
        // All counts must be back at zero, so a reference still held by a waiting draw, or left by
        // the sequence, fails here.
        EXPECT_EQ(headless::Live(), (headless::LiveObjects{0, 0, 0, 0, 0}));
        return looks;
    }
};

TEST_P(DisplaySequences, ComposeTheSamePixelsEitherWay) {
    std::vector<std::vector<uint32_t>> whole = Looks(GetParam(), true);
    std::vector<std::vector<uint32_t>> changed = Looks(GetParam(), false);
    ASSERT_FALSE(whole.empty());
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(changed.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) EXPECT_TRUE(changed[i] == whole[i]) << "look " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplaySequences,
    ::testing::Values(Sequence{"frames_that_repeat_then_change",
                               [](Scene& s) {
                                   // The repeats at 10 and 14 have nothing new to compose. The
                                   // step from 10 to 14 leaves old and new places overlapping,
                                   // while 300 is far from both, so the token has to vanish in one
                                   // place and appear in another.
                                   for (int x : {10, 10, 10, 14, 14, 300, 10}) {
                                       s.Frame(x);
                                       s.Present();
                                       s.Look();
                                   }
                               }},
                      Sequence{"the_back_buffer_read_between_draws",
                               [](Scene& s) {
                                   s.Frame(10);
                                   s.Present();
                                   s.Clear(0xFF203040);
                                   // Reads the back buffer halfway through a frame, when only the
                                   // clear has been called. The sprite that follows must then land
                                   // on what was read, without losing or repeating the clear.
                                   s.Look();
                                   s.Sprite(30, 40);
                                   s.Look();
                                   s.Present();
                                   s.Look();
                               }},
                      Sequence{"a_texture_let_go_while_its_draw_waits",
                               [](Scene& s) {
                                   s.Frame(10);
                                   s.Sprite(200, 200);
                                   // Gives up the Scene's reference while two or more draws from
                                   // the sheet have yet to be presented; their pixels must still
                                   // appear.
                                   s.sheet->Release();
                                   s.sheet = nullptr;
                                   s.Present();
                                   s.Look();
                               }},
                      Sequence{"a_picture_drawn_into_after_its_draw",
                               [](Scene& s) {
                                   s.Frame(10);
                                   // The photo was drawn before this copy, so the frame being
                                   // presented must show it as it was then. The copied corner
                                   // holds only the ground colour, as the token starts at y = 100.
                                   s.Copy(s.backBuffer, RECT{0, 0, 50, 50}, POINT{0, 0}, s.photo);
                                   s.Present();
                                   s.Look();
                                   // Now the photo's top left 50 x 50 is ground colour, which must
                                   // show on screen at x 100-150 and y 60-110 although every call
                                   // has the same arguments as before.
                                   s.Frame(10);  // the same calls, another picture
                                   s.Present();
                                   s.Look();
                               }},
                      Sequence{"a_picture_loaded_again_between_frames",
                               [](Scene& s) {
                                   s.Frame(10);
                                   s.Present();
                                   D3DXLoadSurfaceFromResourceA(s.photo, nullptr, nullptr, nullptr,
                                                                MAKEINTRESOURCE(kOtherPhoto), nullptr, 0, 0,
                                                                nullptr);
                                   // The surface pointer and the rectangles are those of the last
                                   // frame; only the pixels behind them are new, so comparing the
                                   // calls alone would miss the change.
                                   s.Frame(10);
                                   s.Present();
                                   s.Look();
                               }},
                      Sequence{"the_back_buffer_copied_onto_itself",
                               [](Scene& s) {
                                   for (int i = 0; i < 3; ++i) {
                                       s.Frame(10);
                                       // Source and target overlap, shifted by 7 across and 11
                                       // down, so the copy must read pixels as they were before it
                                       // began. It also needs the frame's earlier draws to be in
                                       // the back buffer by then.
                                       s.Copy(s.backBuffer, RECT{90, 50, 330, 230}, POINT{97, 61});
                                       s.Sprite(120, 80);
                                       s.Present();
                                       s.Look();
                                   }
                               }},
                      Sequence{"clears_of_parts",
                               [](Scene& s) {
                                   for (int i = 0; i < 3; ++i) {
                                       s.Frame(10);
                                       // The first part is the same in each frame, while the left
                                       // edge of the second moves by one column. Its right edge at
                                       // 700 lies beyond the 640 wide target and has to be cut
                                       // there.
                                       D3DRECT parts[] = {{5, 5, 60, 40}, {100 + i, 100, 700, 120}};
                                       s.device->Clear(2, parts, D3DCLEAR_TARGET, 0xFF0000FF, 0.0f, 0);
                                       s.Present();
                                       s.Look();
                                   }
                               }},
                      Sequence{"two_devices_drawing_in_turn",
                               [](Scene& s) {
                                   s.Frame(10);
                                   // Made while the first device has a frame waiting, so the draws
                                   // of the two must stay apart until each one presents its own.
                                   IDirect3DDevice8* other = Scene::MakeDevice(s.direct3d);
                                   IDirect3DTexture8* sheet = Scene::MakeSheet(other);
                                   ID3DXSprite* sprite = nullptr;
                                   D3DXCreateSprite(other, &sprite);
                                   RECT rect = {0, 0, 48, 40};
                                   D3DXVECTOR2 at = {50.0f, 50.0f};
                                   sprite->Draw(sheet, &rect, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFF);
                                   s.Present();  // the first device, then the other
                                   other->Present(nullptr, nullptr, nullptr, nullptr);
                                   s.Look();
                                   s.Frame(12);
                                   s.Present();
                                   s.Look();
                                   // These three do not belong to the Scene, so they are released
                                   // by hand, the device last; otherwise the count of live objects
                                   // would not return to zero.
                                   sprite->Release();
                                   sheet->Release();
                                   other->Release();
                                   // Repeats the first device's last frame after the other has
                                   // gone. The picture must be complete even though the calls are
                                   // the same as before.
                                   s.Frame(12);
                                   s.Present();
                                   s.Look();
                               }}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace
