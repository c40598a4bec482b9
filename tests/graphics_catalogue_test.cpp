// Which picture each slot holds once the display is set up: every surface
// slot, the board and every texture slot, pixel for pixel against the
// bitmap of its number, so a swapped number or a wrong size shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "tests/display_fixture.h"
#include "tests/resources_readers.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr uint32_t kGround = 0x00402010;
constexpr uint32_t kCyan = 0x0000FFFF;

struct SurfaceSlot {
    int slot, id, width, height;
};

// clang-format off
constexpr SurfaceSlot kSurfaces[] = {
    {0, 139, 32, 168},   {1, 128, 32, 168},   {2, 138, 32, 168},   {3, 137, 32, 168},
    {4, 135, 32, 168},   {5, 126, 64, 80},    {6, 114, 176, 16},   {7, 136, 160, 1248},
    {8, 116, 160, 288},  {9, 112, 240, 191},  {10, 164, 132, 299}, {11, 125, 400, 800},
    {12, 117, 150, 150}, {13, 122, 640, 480}, {14, 119, 540, 480}, {15, 121, 540, 480},
    {16, 124, 540, 480}, {17, 120, 540, 480}, {18, 123, 540, 480}, {19, 118, 540, 480},
    {20, 149, 32, 336},  {21, 153, 32, 336},  {22, 154, 32, 336},  {23, 152, 32, 336},
    {24, 168, 32, 336},  {25, 169, 32, 336},  {26, 170, 32, 336},
};
constexpr int kTextureIds[22] = {129, 127, 132, 131, 130, 115, 141, 142, 143, 144, 165,
                                 166, 167, 145, 146, 147, 148, 171, 172, 173, 150, 151};
// clang-format on

class CatalogueTest : public DisplayTest {
protected:
};

TEST_F(CatalogueTest, EverySurfaceSlotHoldsItsBitmapWhole) {
    for (const SurfaceSlot& s : kSurfaces) {
        SCOPED_TRACE(testing::Message() << "surface slot " << s.slot << ", bitmap " << s.id);
        const resources_test::Bmp bmp = resources_test::LoadBitmap(s.id);
        ASSERT_TRUE(bmp.ok) << bmp.error;
        ASSERT_EQ(bmp.width, s.width);
        ASSERT_EQ(bmp.height, s.height);
        // The picture in screen-sized tiles; the last row and column of tiles
        // reach past the picture and copy only what is there.
        const int tileW = std::min(s.width, kW), tileH = std::min(s.height, kH);
        const int columns = (s.width + tileW - 1) / tileW, rows = (s.height + tileH - 1) / tileH;
        int wrong = 0;
        for (int tile = 0; tile < columns * rows; ++tile) {
            ClearTo(kGround);
            renderer.DrawCell(tile, columns, 0, 0, s.slot, tileW, tileH);
            const int left = tile % columns * tileW, top = tile / columns * tileH;
            for (int y = 0; y < tileH && top + y < s.height; ++y)
                for (int x = 0; x < tileW && left + x < s.width; ++x)
                    wrong += Pixel(x, y) != bmp.Colour(left + x, top + y);
        }
        EXPECT_EQ(wrong, 0) << "pixels that differ from the bitmap";
    }
}

TEST_F(CatalogueTest, TheBoardSurfaceHoldsTheBoard) {
    const resources_test::Bmp bmp = resources_test::LoadBitmap(113);
    ASSERT_TRUE(bmp.ok) << bmp.error;
    ASSERT_EQ(bmp.width, 480);
    ASSERT_EQ(bmp.height, 480);
    ClearTo(kGround);
    renderer.DrawBoard();
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 480; ++x) wrong += Pixel(160 + x, y) != bmp.Colour(x, y);
    EXPECT_EQ(wrong, 0);
}

TEST_F(CatalogueTest, EveryTextureSlotHoldsItsSheetWithTheCyanGroundClear) {
    for (int slot = 0; slot < 22; ++slot) {
        SCOPED_TRACE(testing::Message() << "texture slot " << slot << ", bitmap " << kTextureIds[slot]);
        const resources_test::Bmp bmp = resources_test::LoadBitmap(kTextureIds[slot]);
        ASSERT_TRUE(bmp.ok) << bmp.error;
        ASSERT_EQ(bmp.width, 256);
        ASSERT_EQ(bmp.height, 256);
        // All 56 cells in their own places rebuild the used part of the sheet.
        ClearTo(kGround);
        for (int cell = 0; cell < 56; ++cell) renderer.DrawSprite(cell, cell % 8 * 23, cell / 8 * 29, slot);
        int wrong = 0;
        for (int y = 0; y < 7 * 29; ++y)
            for (int x = 0; x < 8 * 23; ++x) {
                const uint32_t picture = bmp.Colour(x, y);
                wrong += Pixel(x, y) != (picture == kCyan ? kGround : picture);
            }
        EXPECT_EQ(wrong, 0) << "pixels that differ from the sheet";
    }
}

}  // namespace
