/*
 * Checks drawing pixel by pixel on the headless platform: copies, sprites, clears and presents go
 * through the Direct3D 8 interfaces, while keying, blending, clipping and frame fitting are called
 * directly. The fixture clears a small back buffer to one ground colour and loads a picture and a
 * colour-keyed sheet from bitmaps built in memory. Their pixels are computed from their
 * coordinates, so a test can work out what each target pixel should hold and compare it with the
 * back buffer. The headless state is shared by all tests, so the fixture resets it before and
 * after each one, and the resources must be in place before anything is loaded.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ostream>
#include <vector>

#include "platform/compositor.h"
#include "platform/d3dx8.h"
#include "platform/headless/headless.h"
#include "tests/platform_bytes.h"

namespace {

constexpr int kTargetWidth = 100, kTargetHeight = 80;
constexpr int kPictureWidth = 64, kPictureHeight = 48;
constexpr int kSheetWidth = 40, kSheetHeight = 30;
// No picture or sheet pixel has this value: a picture's low twelve bits stay below 48, and the
// sheet's red is 0 or 0x80. So a pixel left alone can't pass for a painted one.
constexpr uint32_t kGround = 0x123456;
constexpr uint32_t kCyan = 0x00FFFF;
constexpr int kPictureId = 200, kSheetId = 201;

// Every pixel of the picture differs from every other.
uint32_t PicturePixel(int x, int y) {
    // The column sits above bit 12 and the row below it, so they can't mix while y is under 4096.
    // Pixel (63, 47) is 0x3F02F.
    return static_cast<uint32_t>(x) << 12 | static_cast<uint32_t>(y);
}

// The sheet: a pattern with a cyan ground in a checker of 3 x 3 blocks,
// and its near-cyan (0, 255, 254) in the top row, which must stay opaque.
uint32_t SheetPixel(int x, int y) {
    // Tested before the checker, so the whole top row is near-cyan, even over blocks that would
    // otherwise be cyan.
    if (y == 0)
        return 0x00FFFE;
    // Integer division numbers the blocks: (0, 1) is in block 0 + 0, even, so cyan; (3, 1) is in
    // block 1 + 0, odd, and gets 0x800301.
    if ((x / 3 + y / 3) % 2 == 0)
        return kCyan;
    return 0x800000 | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
}

// Goes row by row from the top, the order Bmp24 expects.
std::vector<uint32_t> Pixels(int w, int h, uint32_t (*pixel)(int, int)) {
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(pixel(x, y));
    return out;
}

// A device with a small back buffer, a picture surface and a sheet texture
// made from bitmaps of our own.
class Composition : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        test_bytes::UseResources({
            {{kResourceBitmap, kPictureId},
             test_bytes::Bmp24(kPictureWidth, kPictureHeight,
                               Pixels(kPictureWidth, kPictureHeight, PicturePixel))},
            {{kResourceBitmap, kSheetId},
             test_bytes::Bmp24(kSheetWidth, kSheetHeight, Pixels(kSheetWidth, kSheetHeight, SheetPixel))},
        });
        direct3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(direct3d, nullptr);
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = kTargetWidth;
        parameters.BackBufferHeight = kTargetHeight;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.Windowed = TRUE;
        ASSERT_EQ(
            direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device),
            S_OK);
        ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
        ASSERT_EQ(device->CreateImageSurface(kPictureWidth, kPictureHeight, D3DFMT_X8R8G8B8, &picture), S_OK);
        ASSERT_EQ(
            D3DXLoadSurfaceFromResourceA(picture, nullptr, nullptr, nullptr, MAKEINTRESOURCE(kPictureId),
                                         nullptr, D3DX_DEFAULT, 0, nullptr),
            S_OK);
        // The key 0x0000FFFF turns the sheet's cyan transparent, which is why the texture asks for
        // a format with alpha although the bitmap has none.
        ASSERT_EQ(D3DXCreateTextureFromResourceExA(device, nullptr, MAKEINTRESOURCE(kSheetId), D3DX_DEFAULT,
                                                   D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                   D3DX_DEFAULT, D3DX_DEFAULT, 0x0000FFFF, nullptr, nullptr,
                                                   &sheet),
                  S_OK);
        ASSERT_EQ(D3DXCreateSprite(device, &sprite), S_OK);
        // Gives every test the same known start, so any pixel a call shouldn't touch can be
        // compared with the ground colour.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | kGround, 0.0f, 0);
    }
    void TearDown() override {
        // The device and the Direct3D object go last, after what was made from them. GoogleTest
        // runs TearDown even when an assertion ended SetUp early, so some pointers may still be
        // null.
        for (IUnknown* object :
             std::initializer_list<IUnknown*>{sprite, sheet, picture, backBuffer, device, direct3d})
            if (object != nullptr)
                object->Release();
        headless::Reset();
    }
    // Rows lie one after another without padding. The caller keeps x and y inside the target, as
    // nothing is checked here.
    uint32_t Target(int x, int y) const { return headless::BackBuffer()[y * kTargetWidth + x]; }

    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DSurface8* backBuffer = nullptr;
    IDirect3DSurface8* picture = nullptr;
    IDirect3DTexture8* sheet = nullptr;
    ID3DXSprite* sprite = nullptr;
};

// The rectangle is in source coordinates, with right and bottom exclusive; x and y are where its
// top-left corner lands on the target.
struct Placed {
    const char* name;
    RECT rect;
    LONG x, y;
};

// Where destination pixel (x, y) comes from, if anywhere: the rectangle's
// top-left lands on the point, and only what lies in the rectangle and in
// the picture is drawn.
bool SourceOf(const Placed& c, int x, int y, int width, int height, int* sx, int* sy) {
    // Works in 64 bits because the cases use INT_MIN and INT_MAX, where the same sums in int would
    // overflow. With the point at x = -5 and left = 0, target column 0 comes from source column 5.
    int64_t px = int64_t{x} - c.x + c.rect.left, py = int64_t{y} - c.y + c.rect.top;
    // An empty or inverted rectangle needs no test of its own: no number is at least `left` and
    // also below a `right` that isn't greater.
    if (px < c.rect.left || px >= c.rect.right || py < c.rect.top || py >= c.rect.bottom)
        return false;
    // A rectangle may stick out of the picture. With left = -10 placed at 20, target columns 20 to
    // 29 get nothing and column 30 shows source column 0.
    if (px < 0 || px >= width || py < 0 || py >= height)
        return false;
    *sx = static_cast<int>(px);
    *sy = static_cast<int>(py);
    // Only this path sets sx and sy; after a false result the callers must not read them.
    return true;
}

// GoogleTest finds this by argument lookup and prints the name when a case fails, as the test
// names themselves carry just an index.
void PrintTo(const Placed& c, std::ostream* out) {
    *out << c.name;
}

// The rectangle reaching past the picture keeps columns 50 to 63 and rows 40 to 47, a 14 by 8
// block at (10, 10). The one spanning the whole number range paints nothing: its corner, not the
// picture's, lands on (0, 0), so the picture lies far beyond the target.
const Placed kCopies[] = {
    {"whole picture inside", {0, 0, 64, 48}, 10, 10},
    {"one cell to the corner", {8, 4, 24, 20}, 0, 0},
    {"cut by the right and bottom edges", {0, 0, 64, 48}, 60, 50},
    {"cut by the left and top edges", {0, 0, 64, 48}, -5, -7},
    {"rectangle reaching past the picture", {50, 40, 80, 60}, 10, 10},
    {"rectangle starting before the picture", {-10, -10, 10, 10}, 20, 20},
    {"wholly right of the target", {0, 0, 64, 48}, 100, 0},
    {"wholly above the target", {0, 0, 64, 48}, 0, -48},
    {"far off", {0, 0, 64, 48}, -1000000, 1000000},
    {"the whole number range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, 0},
    {"at the end of the number range", {0, 0, 64, 48}, INT_MAX, INT_MAX},
    {"at the start of the number range", {0, 0, 64, 48}, INT_MIN, INT_MIN},
    {"empty", {5, 5, 5, 20}, 0, 0},
    {"inverted", {20, 20, 10, 10}, 0, 0},
};

// Each case gets a fresh fixture, so no case sees pixels painted by another.
class CopyCase : public Composition, public ::testing::WithParamInterface<Placed> {};

TEST_P(CopyCase, CopiesExactlyThePartInsideBothAndNothingElse) {
    const Placed& c = GetParam();
    POINT at = {c.x, c.y};
    device->CopyRects(picture, &c.rect, 1, backBuffer, &at);
    for (int y = 0; y < kTargetHeight; ++y)
        for (int x = 0; x < kTargetWidth; ++x) {
            int sx, sy;
            uint32_t want =
                SourceOf(c, x, y, kPictureWidth, kPictureHeight, &sx, &sy) ? PicturePixel(sx, sy) : kGround;
            // The top byte of X8R8G8B8 is no colour, so only the low 24 bits are compared. The
            // assertion stops at the first wrong pixel instead of reporting up to 8000 of them.
            ASSERT_EQ(Target(x, y) & 0xFFFFFF, want) << "at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, CopyCase, ::testing::ValuesIn(kCopies),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The bottom-right corner case leaves a single pixel, sheet (0, 0) on target (99, 79). The second
// case runs past the sheet's 30 rows, so only rows 6 to 29 are drawn, on target rows 10 to 33.
const Placed kSprites[] = {
    {"whole sheet", {0, 0, 40, 30}, 20, 20},
    {"a cell inside", {3, 6, 26, 35}, 30, 10},
    {"left edge", {0, 0, 40, 30}, -5, 20},
    {"top edge", {0, 0, 40, 30}, 20, -10},
    {"right edge", {0, 0, 40, 30}, 90, 20},
    {"bottom edge", {0, 0, 40, 30}, 20, 70},
    {"top-left corner", {0, 0, 40, 30}, -39, -29},
    {"bottom-right corner", {0, 0, 40, 30}, 99, 79},
    {"wholly left", {0, 0, 40, 30}, -40, 0},
    {"wholly below", {0, 0, 40, 30}, 0, 80},
    {"rectangle past the sheet", {30, 20, 60, 50}, 0, 0},
    {"empty", {10, 10, 10, 30}, 0, 0},
    {"inverted", {30, 20, 10, 10}, 0, 0},
};

class SpriteCase : public Composition, public ::testing::WithParamInterface<Placed> {};

TEST_P(SpriteCase, DrawsTheOpaquePixelsInsideTheTargetAndLeavesCyanOut) {
    const Placed& c = GetParam();
    D3DXVECTOR2 at = {static_cast<float>(c.x), static_cast<float>(c.y)};
    // No scaling, no rotation and a white tint, so the sheet's colours must arrive unchanged.
    sprite->Draw(sheet, &c.rect, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFF);
    for (int y = 0; y < kTargetHeight; ++y)
        for (int x = 0; x < kTargetWidth; ++x) {
            int sx, sy;
            uint32_t want = kGround;
            // Both ways of drawing nothing end in the ground colour: a target pixel without a
            // source, and one whose source is the key.
            if (SourceOf(c, x, y, kSheetWidth, kSheetHeight, &sx, &sy) && SheetPixel(sx, sy) != kCyan)
                want = SheetPixel(sx, sy);
            ASSERT_EQ(Target(x, y) & 0xFFFFFF, want) << "at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Placements, SpriteCase, ::testing::ValuesIn(kSprites),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Composition, ATextureHasItsBitmapsSizeAndNoRectangleMeansAllOfIt) {
    D3DXVECTOR2 at = {0.0f, 0.0f};
    sprite->Draw(sheet, nullptr, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFF);
    for (int y = 0; y < kTargetHeight; ++y)
        for (int x = 0; x < kTargetWidth; ++x) {
            // With no rectangle and the point at (0, 0), source and target coordinates are the
            // same, so the sheet's size is the only limit. A texture stretched to another size
            // would fail here.
            bool inside = x < kSheetWidth && y < kSheetHeight;
            uint32_t want = inside && SheetPixel(x, y) != kCyan ? SheetPixel(x, y) : kGround;
            ASSERT_EQ(Target(x, y) & 0xFFFFFF, want) << "at " << x << "," << y;
        }
}

TEST_F(Composition, ACopyWithinTheBackBufferReadsBeforeItWrites) {
    POINT corner = {0, 0};
    RECT whole = {0, 0, kPictureWidth, kPictureHeight};
    device->CopyRects(picture, &whole, 1, backBuffer, &corner);
    struct Shift {
        RECT rect;
        POINT at;
    };
    // The two shifts overlap themselves in opposite directions. Moving down and right spoils a
    // loop that copies from the top, moving up and left one that copies from the bottom, so
    // neither fixed order passes both. The second shift starts from what the first left behind.
    for (Shift s : {Shift{{0, 0, 50, 40}, {3, 2}}, Shift{{3, 2, 53, 42}, {0, 0}}}) {
        // A full copy taken before the call, since afterwards the source pixels may themselves be
        // overwritten.
        std::vector<uint32_t> start(headless::BackBuffer(),
                                    headless::BackBuffer() + kTargetWidth * kTargetHeight);
        device->CopyRects(backBuffer, &s.rect, 1, backBuffer, &s.at);
        for (int y = 0; y < kTargetHeight; ++y)
            for (int x = 0; x < kTargetWidth; ++x) {
                // For the first shift target (3, 2) reads (0, 0); pixels whose source falls
                // outside the rectangle must keep their old value.
                int sx = x - s.at.x + s.rect.left, sy = y - s.at.y + s.rect.top;
                bool moved = sx >= s.rect.left && sx < s.rect.right && sy >= s.rect.top && sy < s.rect.bottom;
                uint32_t want = moved ? start[sy * kTargetWidth + sx] : start[y * kTargetWidth + x];
                ASSERT_EQ(Target(x, y), want) << "at " << x << "," << y;
            }
    }
}

TEST_F(Composition, ClearFillsOnlyTheGivenRectanglesCutToTheTarget) {
    // The first is cut to 3 by 2 pixels, the second to the 5 by 5 in the far corner, and the third
    // fills nothing because its left edge, 50, lies right of its right edge, 40.
    D3DRECT rects[] = {{-5, -5, 3, 2}, {95, 75, 200, 200}, {50, 50, 40, 60}};
    device->Clear(3, rects, D3DCLEAR_TARGET, 0xFFABCDEF, 0.0f, 0);
    for (int y = 0; y < kTargetHeight; ++y)
        for (int x = 0; x < kTargetWidth; ++x) {
            bool filled = (x < 3 && y < 2) || (x >= 95 && y >= 75);
            // The whole word is compared here, so the clear must also have dropped the 0xFF from
            // the top byte.
            ASSERT_EQ(Target(x, y), filled ? 0xABCDEFu : kGround) << "at " << x << "," << y;
        }
}

TEST_F(Composition, WithCompositionOffTheCallsStillAnswerButNoPixelMoves) {
    // Switched off only now, after SetUp has cleared the target, so the ground colour is what must
    // survive the calls below.
    headless::SetComposition(false);
    RECT whole = {0, 0, kPictureWidth, kPictureHeight};
    POINT at = {0, 0};
    EXPECT_EQ(device->CopyRects(picture, &whole, 1, backBuffer, &at), S_OK);
    D3DXVECTOR2 spot = {0.0f, 0.0f};
    EXPECT_EQ(sprite->Draw(sheet, nullptr, nullptr, nullptr, 0.0f, &spot, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0), S_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(headless::PresentCount(), 1);
    for (int i = 0; i < kTargetWidth * kTargetHeight; ++i) ASSERT_EQ(headless::BackBuffer()[i], kGround);
}

TEST_F(Composition, PresentShowsTheBackBufferAsItStands) {
    RECT cell = {0, 0, 10, 10};
    POINT at = {5, 5};
    device->CopyRects(picture, &cell, 1, backBuffer, &at);
    // Nothing counts as shown until the first Present, even though the back buffer has been drawn
    // to.
    EXPECT_EQ(headless::PresentedFrame(), nullptr);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(headless::PresentedFrame(), nullptr);
    EXPECT_EQ(
        std::vector<uint32_t>(headless::PresentedFrame(),
                              headless::PresentedFrame() + kTargetWidth * kTargetHeight),
        std::vector<uint32_t>(headless::BackBuffer(), headless::BackBuffer() + kTargetWidth * kTargetHeight));
    // Drawing after the present changes the back buffer, not what was shown.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    EXPECT_EQ(headless::PresentedFrame()[5 * kTargetWidth + 5] & 0xFFFFFF, PicturePixel(0, 0));
}

TEST(ColourKey, ExactlyPureCyanTurnsTransparentBlack) {
    struct Case {
        uint32_t in, out;
    };
    // The near misses are one step from the key in a single channel each. Whatever isn't the key
    // keeps its colour and becomes opaque.
    const Case cases[] = {
        {0x00FFFF, 0x00000000}, {0x00FFFE, 0xFF00FFFE}, {0x01FFFF, 0xFF01FFFF},
        {0x00FEFF, 0xFF00FEFF}, {0xFFFFFF, 0xFFFFFFFF}, {0x000000, 0xFF000000},
    };
    // The same key with and without alpha: both must give the same result, so only the colour part
    // of the key may count.
    for (uint32_t key : {0x0000FFFFu, 0xFF00FFFFu}) {
        platform::PixelBuffer picture;
        picture.Resize(6, 1);
        for (int i = 0; i < 6; ++i) picture.pixels[i] = cases[i].in;
        platform::KeyToAlpha(picture, key);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(picture.pixels[i], cases[i].out) << std::hex << cases[i].in;
    }
    platform::PixelBuffer unkeyed;
    unkeyed.Resize(1, 1);
    unkeyed.pixels[0] = 0x000000;
    platform::KeyToAlpha(unkeyed, 0);  // no key: black stays, opaque
    EXPECT_EQ(unkeyed.pixels[0], 0xFF000000u);
}

TEST(Blend, EveryChannelIsTheRoundedMixByAlpha) {
    const uint32_t levels[] = {0, 1, 2, 127, 128, 200, 254, 255};
    for (uint32_t alpha = 0; alpha <= 255; ++alpha)
        for (uint32_t s : levels)
            for (uint32_t d : levels) {
                // Each channel gets a different pair of levels, so one call checks three mixes and
                // a swapped channel shows.
                uint32_t source = alpha << 24 | s << 16 | d << 8 | (255 - s);
                uint32_t destination = d << 16 | s << 8 | (255 - d);
                uint32_t got = platform::BlendPixel(source, destination);
                auto mix = [alpha](uint32_t a, uint32_t b) {
                    // 255.0 moves the sum into floating point before lround rounds it. With alpha
                    // 128, 200 over 1 is 25727 / 255 = 100.89, so 101. An exact half can't occur
                    // because 255 is odd.
                    return static_cast<uint32_t>(std::lround((a * alpha + b * (255.0 - alpha)) / 255.0));
                };
                // The wanted value has a zero top byte, so the blend must not let the source's
                // alpha through.
                uint32_t want = mix(s, d) << 16 | mix(d, s) << 8 | mix(255 - s, 255 - d);
                ASSERT_EQ(got, want) << "alpha " << alpha << " s " << s << " d " << d;
            }
}

TEST(Blend, HalfTransparentPixelsMixAndTheOthersCoverOrLeave) {
    platform::PixelBuffer source, target;
    source.Resize(3, 1);
    source.pixels = {0x80FF0000, 0xFF00FF00, 0x000000FF};
    target.Resize(3, 1);
    target.pixels = {0x0000FF, 0x0000FF, 0x00FF00};
    platform::BlendPixels(source, RECT{0, 0, 3, 1}, target, 0, 0);
    // Alpha 0x80 is 128 of 255: red becomes 128 (0x80) and the blue beneath keeps 127 (0x7F).
    EXPECT_EQ(target.pixels[0], 0x80007Fu);
    EXPECT_EQ(target.pixels[1], 0x00FF00u);
    EXPECT_EQ(target.pixels[2], 0x00FF00u);
}

TEST(Clip, NoArgumentsGiveASpanOutsideEitherBuffer) {
    // Mixes the ends of the number range with values at and around the buffer sizes. All
    // combinations come to some 1.8 million calls, so overflow in any one argument meets every
    // kind of the others.
    const LONG values[] = {INT_MIN, INT_MIN + 1, -1000, -64, -1,   0,           1,
                           31,      64,          99,    100, 1000, INT_MAX - 1, INT_MAX};
    const int sourceWidth = 64, sourceHeight = 48, targetWidth = 100, targetHeight = 80;
    for (LONG left : values)
        for (LONG top : values)
            for (LONG right : values)
                for (LONG bottom : values)
                    for (LONG x : {INT_MIN, -70, -1, 0, 50, 99, 100, INT_MAX})
                        for (LONG y : {INT_MIN, -50, 0, 79, 80, INT_MAX}) {
                            platform::Span s = platform::Clip(RECT{left, top, right, bottom}, sourceWidth,
                                                              sourceHeight, x, y, targetWidth, targetHeight);
                            // An empty span draws nothing, so its coordinates are free to be
                            // anything.
                            if (s.Empty())
                                continue;
                            ASSERT_TRUE(s.sx >= 0 && s.sy >= 0 && s.sx + s.width <= sourceWidth &&
                                        s.sy + s.height <= sourceHeight && s.dx >= 0 && s.dy >= 0 &&
                                        s.dx + s.width <= targetWidth && s.dy + s.height <= targetHeight)
                                << left << " " << top << " " << right << " " << bottom << " at " << x << ","
                                << y;
                            // And the span keeps the rectangle's offset to the point.
                            ASSERT_EQ(int64_t{s.dx} - s.sx, int64_t{x} - left);
                            // Subtracted in 64 bits, since y - top can reach almost twice the
                            // range of an int. Cutting must move both starts together: a top of
                            // -10 placed at 20 may become source 0 on target 30, still 30 apart.
                            ASSERT_EQ(int64_t{s.dy} - s.sy, int64_t{y} - top);
                        }
}

struct FitCase {
    int outputWidth, outputHeight;
    platform::Placement want;
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.outputWidth << "x" << c.outputHeight;
}

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, KeepsTheAspectAndTakesAWholeScaleWhereOneFits) {
    const FitCase& c = GetParam();
    // The frame is always 640 by 480 here; only the output changes.
    platform::Placement got = platform::FitFrame(640, 480, c.outputWidth, c.outputHeight);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
}

// At 2560 x 1440 the height allows 3x, giving 1920 x 1440 and 320 at each side. Below 1x the scale
// is a fraction: 500 / 640 makes 500 x 375. Odd remainders round down, so 105 spare rows put y at
// 52. An output without width gives an empty placement.
INSTANTIATE_TEST_SUITE_P(
    Outputs, Fit,
    ::testing::Values(FitCase{640, 480, {0, 0, 640, 480}}, FitCase{1280, 960, {0, 0, 1280, 960}},
                      FitCase{1920, 1080, {320, 60, 1280, 960}},  // 2x, bars all round
                      FitCase{1279, 959, {319, 239, 640, 480}},   // not quite 2x: stays 1x
                      FitCase{800, 600, {80, 60, 640, 480}}, FitCase{2560, 1440, {320, 0, 1920, 1440}},
                      FitCase{320, 240, {0, 0, 320, 240}},  // smaller: scaled down, aspect kept
                      FitCase{500, 480, {0, 52, 500, 375}}, FitCase{640, 100, {253, 0, 133, 100}},
                      FitCase{0, 480, {0, 0, 0, 0}}));

}  // namespace
