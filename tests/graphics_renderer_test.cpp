/*
 * Draws the board, cells and sprites through the global renderer onto the headless back buffer and
 * compares the result pixel by pixel. Most tests fill the screen with a plain ground colour, draw,
 * then read the pixels back, so whatever still shows the ground counts as untouched. The expected
 * pixels come from the bitmap resources, decoded here on their own, or for clipped sprites from
 * the same cell drawn whole in mid-screen. The last test releases the display and looks only at
 * the draw log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "control/game_state.h"
#include "graphics/draw_log.h"
#include "graphics/image_catalogue.h"
#include "platform/headless/headless.h"
#include "platform/resources.h"
#include "tests/display_fixture.h"
#include "tests/game_run.h"

namespace {

constexpr int kW = 640, kH = 480;
// Holds only the low 24 bits. The alpha byte is added for the clear and masked off when pixels are
// read, so comparisons ignore it.
constexpr uint32_t kGround = 0x00123456;

class RendererTest : public DisplayTest {
protected:
    static std::vector<uint32_t> Block(int x0, int y0, int w, int h) {
        std::vector<uint32_t> out;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) out.push_back(Pixel(x, y));
        return out;
    }
};

// The reference picture of a sprite cell: drawn whole in the middle of a
// plain ground, 23 x 29.
std::vector<uint32_t> ReferenceSprite(int cell, int slot) {
    renderer.GetContext().GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | kGround, 0.0f, 0);
    renderer.DrawSprite(cell, 300, 200, slot);
    std::vector<uint32_t> out;
    // Collected row by row, so pixel (u, v) of the cell sits at v * 23 + u. Clear pixels come out
    // as the ground colour, which lets the test compare without knowing which ones they are.
    for (int y = 200; y < 229; ++y)
        for (int x = 300; x < 323; ++x) out.push_back(headless::BackBuffer()[y * kW + x] & 0xFFFFFF);
    return out;
}

struct ClipCase {
    int x, y;
};

// RendererTest already brings in the gtest base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class SpriteClip : public RendererTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(SpriteClip, DrawsExactlyThePartOfTheCellOnScreen) {
    const ClipCase c = GetParam();
    const int cell = 9, slot = 0;  // a token: it has both clear and opaque pixels
    std::vector<uint32_t> reference = ReferenceSprite(cell, slot);
    bool anyOpaque = false;
    // If the reference were all ground, every case would pass with nothing drawn, so the test
    // first insists on an opaque pixel.
    for (uint32_t p : reference) anyOpaque |= p != kGround;
    ASSERT_TRUE(anyOpaque);

    ClearTo(kGround);
    renderer.DrawSprite(cell, c.x, c.y, slot);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            int u = x - c.x, v = y - c.y;
            // At x = -5 the screen's column 0 takes u = 5, so the cell's first five columns are
            // cut off and the rest keep their places. The whole screen is checked, so a sprite
            // that wrapped round or shifted fails too.
            uint32_t want = (u >= 0 && u < 23 && v >= 0 && v < 29) ? reference[v * 23 + u] : kGround;
            ASSERT_EQ(Pixel(x, y), want) << "at " << x << "," << y;
        }
    }
}

// The cases sit on both sides of each limit: 617 + 23 = 640 and 451 + 29 = 480 just fit the
// corner, -22 leaves one column in view, and -23, 640, 480 and -29 leave nothing.
INSTANTIATE_TEST_SUITE_P(Edges, SpriteClip,
                         ::testing::Values(ClipCase{-5, 100}, ClipCase{100, -10}, ClipCase{100, 460},
                                           ClipCase{630, 100}, ClipCase{-5, -10}, ClipCase{630, 460},
                                           ClipCase{617, 451}, ClipCase{-22, 0}, ClipCase{-23, 0},
                                           ClipCase{-40, 50}, ClipCase{640, 0}, ClipCase{700, 10},
                                           ClipCase{0, 480}, ClipCase{0, -29}, ClipCase{5, -100}));

// Reads the bitmap resource the way a viewer would: 24-bit, bottom-up rows.
uint32_t BitmapPixel(int id, int x, int y) {
    ResourceBytes bytes{};
    EXPECT_TRUE(FindEmbeddedResource(kResourceBitmap, id, &bytes));
    int32_t width, height;
    uint32_t offset;
    // Copied bytewise because offset 10 is not aligned for a 32-bit read.
    std::memcpy(&offset, bytes.data + 10, 4);
    std::memcpy(&width, bytes.data + 18, 4);
    std::memcpy(&height, bytes.data + 22, 4);
    // Rows are padded to a multiple of four bytes: a width of 150 gives 450 bytes, rounded up to
    // 452.
    int stride = (width * 3 + 3) & ~3;
    // A positive height means the bottom row is stored first, so y = 0 reads row height - 1; a
    // negative one means top-down.
    int row = height > 0 ? height - 1 - y : y;
    const uint8_t* p = bytes.data + offset + row * stride + x * 3;
    return (p[2] << 16) | (p[1] << 8) | p[0];
}

TEST_F(RendererTest, BoardFillsTheRightOfTheScreenAndLeavesTheLeftBand) {
    ClearTo(kGround);
    renderer.DrawBoard();
    for (int y = 0; y < kH; y += 7) {
        for (int x = 0; x < 160; x += 5) ASSERT_EQ(Pixel(x, y), kGround);
        for (int x = 160; x < kW; x += 3) ASSERT_EQ(Pixel(x, y), BitmapPixel(kBoardBitmap, x - 160, y));
    }
}

// The source corner is written out, not computed, so it checks the renderer's own arithmetic. Cell
// 13 in 4 columns of 16 x 16 is column 1, row 3, hence 16, 48.
struct CellCase {
    int cell, columns, x, y, slot, width, height;
    int srcLeft, srcTop;  // where the cell starts in its picture
};

class CellCopy : public RendererTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CellCopy, CopiesTheCellPixelForPixel) {
    const CellCase c = GetParam();
    ClearTo(kGround);
    renderer.DrawCell(c.cell, c.columns, c.x, c.y, c.slot, c.width, c.height);
    int id = (c.slot >= 0 && c.slot < 27) ? kSurfaceBitmap[c.slot] : kBoardBitmap;
    for (int v = 0; v < c.height; ++v)
        for (int u = 0; u < c.width; ++u)
            ASSERT_EQ(Pixel(c.x + u, c.y + v), BitmapPixel(id, c.srcLeft + u, c.srcTop + v)) << u << "," << v;
    // Just outside the cell nothing moved.
    if (c.x > 0) {
        // The guards keep these reads on the screen; the full-screen case has no neighbours to
        // check.
        EXPECT_EQ(Pixel(c.x - 1, c.y), kGround);
    }
    if (c.y + c.height < kH) {
        EXPECT_EQ(Pixel(c.x, c.y + c.height), kGround);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellCopy,
    ::testing::Values(CellCase{0, 1, 0, 0, 13, 640, 480, 0, 0},     // the help background, whole
                      CellCase{5, 2, 80, 0, 8, 80, 96, 80, 192},    // the last dice face
                      CellCase{7, 1, 0, 96, 7, 160, 96, 0, 672},    // a panel background
                      CellCase{10, 11, 0, 120, 6, 16, 16, 160, 0},  // the coin symbol
                      CellCase{13, 4, 32, 300, 5, 16, 16, 16, 48},  // trophy 1
                      CellCase{0, 1, 10, 10, 27, 50, 40, 0, 0},     // off the table: the board
                      CellCase{0, 1, 10, 10, -1, 50, 40, 0, 0}));

TEST_F(RendererTest, SlotsOutsideTheTablesFallBack) {
    D3DContext& context = renderer.GetContext();
    for (int slot : {27, 28, 100, -1, -100})
        EXPECT_EQ(context.GetSurface(slot), context.GetBoardSurface()) << slot;
    for (int slot : {22, 23, 100, -1}) EXPECT_EQ(context.GetTexture(slot), context.GetTexture(4)) << slot;
    // Without this loop, a table that answered with the board for every slot would pass the first
    // one.
    for (int slot = 0; slot < 27; ++slot) {
        EXPECT_NE(context.GetSurface(slot), nullptr);
        EXPECT_NE(context.GetSurface(slot), context.GetBoardSurface());
    }
}

TEST_F(RendererTest, NoTextureEverShowsItsCyanGround) {
    // Every cell of the marker sheet, laid out edge to edge over a plain ground.
    ClearTo(kGround);
    // The 56 cells make 8 columns and 7 rows, 184 x 203 pixels. Cell 13 lands at 115, 29.
    for (int cell = 0; cell < 56; ++cell) renderer.DrawSprite(cell, (cell % 8) * 23, (cell / 8) * 29, 5);
    for (int y = 0; y < 7 * 29; ++y)
        for (int x = 0; x < 8 * 23; ++x) ASSERT_NE(Pixel(x, y), 0x00FFFFu) << x << "," << y;
}

TEST_F(RendererTest, SetUpClearsToBlueAndPresentsIt) {
    ASSERT_NE(headless::PresentedFrame(), nullptr);
    EXPECT_EQ(headless::PresentedFrame()[0] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(headless::PresentedFrame()[kW * kH - 1] & 0xFFFFFF, 0x0000FFu);
}

TEST_F(RendererTest, TheLogSeesEveryCallEvenWithoutADisplay) {
    DrawLog log;
    renderer.SetDrawLog(&log);
    renderer.GetContext().ReleaseAll();
    renderer.DrawBoard();
    renderer.DrawCell(3, 2, 10, 20, 8, 80, 96);
    renderer.DrawSprite(4, -2, 166, 5);
    renderer.Present();
    // The log is a local, so it is detached before the ASSERT below, which can leave the test
    // early.
    renderer.SetDrawLog(nullptr);
    // Four calls were made but three are logged: Present adds no entry.
    ASSERT_EQ(log.count, 3);
    EXPECT_EQ(log.calls[0], (DrawCall{DrawCall::Board, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(log.calls[1], (DrawCall{DrawCall::Cell, 3, 2, 10, 20, 8, 80, 96}));
    // A sprite leaves columns, width and height at 0, and its x of -2 is logged as passed, not
    // clipped.
    EXPECT_EQ(log.calls[2], (DrawCall{DrawCall::Sprite, 4, 0, -2, 166, 5, 0, 0}));
}

}  // namespace
