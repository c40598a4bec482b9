/*
 * Builds icon and bitmap files in memory with the test_bytes helpers, decodes them through
 * platform::DecodeIcon and platform::DecodeBitmap, and compares the result with the pixels that
 * went in. The icon cases carry their source images and the index of the one that must win, so the
 * expected output is worked out from the input itself. Files that are cut short or of another type
 * must make the decoder return false.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/media.h"
#include "tests/platform_bytes.h"

namespace {

// A square icon image: a diagonal gradient, with the given pixels see-through.
test_bytes::IconImage Image(int size, int bits, bool alphaChannel, uint32_t seed) {
    test_bytes::IconImage image{size, bits, {}, {}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool clear = (x + y) % 5 == 0;
            // Green is not masked, so the size must not pass 32: y = 31 gives 248, while y = 32
            // would give 256 and spill into red.
            uint32_t rgb = ((seed + static_cast<uint32_t>(x * 8)) & 0xFF) << 16 |
                           static_cast<uint32_t>(y * 8) << 8 | (seed & 0xFF);
            uint32_t alpha = alphaChannel ? (clear ? 0 : 0xFF) : 0;
            // Transparency goes into either the alpha byte or the mask. Without an alpha channel
            // every alpha is 0, even on solid pixels.
            image.pixels.push_back(alpha << 24 | rgb);
            image.masked.push_back(!alphaChannel && clear);
        }
    return image;
}

struct IconCase {
    const char* name;
    std::vector<test_bytes::IconImage> images;
    int chosen;  // index of the image that must come out, or -1 for none
};

void PrintTo(const IconCase& c, std::ostream* out) {
    *out << c.name;
}

class Icon : public ::testing::TestWithParam<IconCase> {};

TEST_P(Icon, TakesTheLargestImageWithItsTransparency) {
    const IconCase& c = GetParam();
    std::vector<uint8_t> file = test_bytes::Ico(c.images);
    platform::PixelBuffer out;
    bool decoded = platform::DecodeIcon(file.data(), file.size(), &out);
    ASSERT_EQ(decoded, c.chosen >= 0);
    if (!decoded)
        return;
    const test_bytes::IconImage& want = c.images[c.chosen];
    ASSERT_EQ(out.width, want.size);
    ASSERT_EQ(out.height, want.size);
    // An alpha channel counts when any pixel uses it; otherwise the mask decides.
    bool alphaChannel = false;
    for (uint32_t p : want.pixels) alphaChannel |= (p >> 24) != 0;
    for (int i = 0; i < want.size * want.size; ++i) {
        bool clear = alphaChannel ? (want.pixels[i] >> 24) == 0 : static_cast<bool>(want.masked[i]);
        // A clear pixel must come out as plain 0, with its colour dropped too; a solid one gets
        // full alpha even where the source had none.
        uint32_t expected = clear ? 0u : 0xFF000000u | (want.pixels[i] & 0xFFFFFF);
        ASSERT_EQ(out.pixels[i], expected) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Icon,
    ::testing::Values(IconCase{"SmallThenLarge24", {Image(16, 24, false, 1), Image(32, 24, false, 2)}, 1},
                      IconCase{"LargeThenSmall24", {Image(32, 24, false, 3), Image(16, 24, false, 4)}, 0},
                      IconCase{"AlphaChannel32", {Image(16, 32, true, 5), Image(32, 32, true, 6)}, 1},
                      IconCase{"ThirtyTwoBitsWithoutAlphaUsesTheMask", {Image(32, 32, false, 7)}, 0},
                      IconCase{"NoImages", {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Icon, CutOrForeignFilesAreRefused) {
    std::vector<uint8_t> file = test_bytes::Ico({Image(32, 24, false, 9)});
    platform::PixelBuffer out;
    EXPECT_FALSE(platform::DecodeIcon(file.data(), file.size() - 10, &out));  // the mask cut short
    EXPECT_FALSE(platform::DecodeIcon(file.data(), 5, &out));
    file[2] = 2;  // a cursor file, not an icon
    EXPECT_FALSE(platform::DecodeIcon(file.data(), file.size(), &out));
}

TEST(Bitmap, DecodesTopRowFirstAtAnyWidth) {
    // Bitmap rows are padded to four bytes. Widths 1, 2, 3 and 64 need 1, 2, 3 and 0 bytes of
    // padding, which covers each possible remainder.
    for (int width : {1, 2, 3, 5, 23, 64}) {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(static_cast<uint32_t>(x) << 12 | static_cast<uint32_t>(y) << 4 | 0x0F0000);
        std::vector<uint8_t> file = test_bytes::Bmp24(width, 3, pixels);
        platform::PixelBuffer out;
        ASSERT_TRUE(platform::DecodeBitmap(file.data(), file.size(), &out));
        EXPECT_EQ(out.width, width);
        EXPECT_EQ(out.height, 3);
        EXPECT_EQ(out.pixels, pixels) << "width " << width;
    }
    platform::PixelBuffer out;
    EXPECT_FALSE(platform::DecodeBitmap(reinterpret_cast<const uint8_t*>("BMnot a bitmap"), 14, &out));
}

}  // namespace
