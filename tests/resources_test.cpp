// The embedded pictures, sounds and icon, read back with plain file readers.
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "graphics/image_catalogue.h"
#include "resources/manifest.h"
#include "tests/resources_readers.h"

namespace {

using namespace resources_test;

// Checks the embedded pictures, sounds and icon against the manifest, the slot tables and their
// file formats. The tests fetch the bytes by kind and number through FindEmbeddedResource and
// parse them: pictures with ReadBmp, sounds with ReadWav, which splits a file into tagged chunks
// pointing into the embedded bytes, and the icon field by field. Checks that later reads depend on
// are ASSERTs and stop the test; most others are EXPECTs, so one run can show several faults.
struct Chunk {
    char tag[5];
    const uint8_t* body;
    uint32_t size;
};

// ok is set only after the whole file has been walked; after an error the chunks found so far
// remain, so look at ok before using them.
struct Wav {
    bool ok = false;
    std::string error;
    Chunk chunks[8] = {};
    int chunkCount = 0;
    // Tags are compared in full, so "fmt " needs its trailing space. The pointer leads into this
    // Wav and is good only as long as it lives.
    const Chunk* Find(const char* tag) const {
        for (int i = 0; i < chunkCount; ++i) {
            if (std::strcmp(chunks[i].tag, tag) == 0)
                return &chunks[i];
        }
        return nullptr;
    }
    // Chunks are kept in file order, so comparing two indexes compares their places in the file.
    // An absent tag gives -1, which sorts before everything, so presence has to be checked
    // separately.
    int IndexOf(const char* tag) const {
        for (int i = 0; i < chunkCount; ++i) {
            if (std::strcmp(chunks[i].tag, tag) == 0)
                return i;
        }
        return -1;
    }
};

Wav ReadWav(const ResourceBytes& r) {
    Wav w;
    if (r.size < 12 || std::memcmp(r.data, "RIFF", 4) != 0 || std::memcmp(r.data + 8, "WAVE", 4) != 0) {
        return w.error = "not RIFF WAVE", w;
    }
    // The RIFF size leaves out its own first eight bytes, the tag and the size field.
    if (U32(r.data + 4) + 8 != r.size)
        return w.error = "RIFF size differs from the file", w;
    size_t at = 12;
    // Goes on while a chunk header still fits and there is room in the array. A ninth chunk ends
    // the loop early and is then reported as bytes left over.
    while (at + 8 <= r.size && w.chunkCount < 8) {
        Chunk& c = w.chunks[w.chunkCount++];
        std::memcpy(c.tag, r.data + at, 4);
        // The file's tags have no terminator; strcmp in Find and IndexOf needs one.
        c.tag[4] = 0;
        c.size = U32(r.data + at + 4);
        c.body = r.data + at + 8;
        if (at + 8 + c.size > r.size)
            return w.error = std::string("chunk overruns the file: ") + c.tag, w;
        // Chunks start at even offsets, so an odd body is followed by a pad byte its size does not
        // count: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + c.size + (c.size & 1);
    }
    if (at != r.size)
        return w.error = "bytes left after the last chunk", w;
    w.ok = true;
    return w;
}

// The sound table as the game's sound design fixes it: format and playing time.
struct SoundRow {
    int id;
    int bits;
    int rate;
    double seconds;
};
constexpr SoundRow kSoundTable[] = {
    {101, 16, 44100, 25.89}, {102, 16, 44100, 14.28}, {103, 16, 44100, 4.27}, {104, 16, 44100, 12.68},
    {105, 16, 44100, 12.78}, {106, 16, 44100, 6.38},  {107, 16, 44100, 6.38}, {108, 16, 44100, 8.00},
    {109, 16, 44100, 8.46},  {110, 16, 44100, 19.12}, {111, 16, 44100, 8.58}, {155, 8, 11025, 0.98},
    {156, 16, 44100, 3.25},  {157, 16, 44100, 0.73},  {158, 16, 44100, 3.13}, {159, 16, 44100, 0.46},
    {160, 8, 11025, 0.73},   {161, 8, 11025, 0.88},   {162, 16, 44100, 3.18}, {163, 16, 44100, 2.68},
};

TEST(EmbeddedBitmaps, EveryPictureIsAnExactTwentyFourBitBitmap) {
    // A fixed count, so adding or dropping a picture has to be matched here.
    ASSERT_EQ(AllBitmaps().size(), 50u);
    for (const BitmapEntry& e : AllBitmaps()) {
        SCOPED_TRACE("bitmap " + std::to_string(e.id));
        ResourceBytes r{};
        ASSERT_TRUE(FindEmbeddedResource(kResourceBitmap, e.id, &r));
        Bmp b = ReadBmp(r);
        ASSERT_TRUE(b.ok) << b.error;
        EXPECT_EQ(b.bits, 24);
        EXPECT_TRUE(b.bottomUp);
        EXPECT_EQ(b.width, e.width);
        EXPECT_EQ(b.height, e.height);
        // At most, not exactly: a texture sheet may have a margin beyond its cells.
        EXPECT_LE(e.cellWidth * e.columns, b.width);
        EXPECT_LE(e.cellHeight * e.rows, b.height);
        if (e.use == BitmapUse::kSurface) {
            // A surface grid covers its picture exactly.
            EXPECT_EQ(e.cellWidth * e.columns, b.width);
            EXPECT_EQ(e.cellHeight * e.rows, b.height);
        }
    }
}

TEST(EmbeddedBitmaps, ManifestAgreesWithTheSlotTables) {
    const BitmapEntry* board = FindBitmapEntry(kBoardBitmap);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->use, BitmapUse::kSurface);
    EXPECT_EQ(board->width, kBoardSize.width);
    EXPECT_EQ(board->height, kBoardSize.height);
    for (int slot = 0; slot < 27; ++slot) {
        SCOPED_TRACE("surface slot " + std::to_string(slot));
        const BitmapEntry* e = FindBitmapEntry(kSurfaceBitmap[slot]);
        // Stops the test before the entry is used, for a slot whose number the manifest does not
        // have.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->use, BitmapUse::kSurface);
        EXPECT_EQ(e->width, kSurfaceSize[slot].width);
        EXPECT_EQ(e->height, kSurfaceSize[slot].height);
    }
    for (int slot = 0; slot < 22; ++slot) {
        SCOPED_TRACE("texture slot " + std::to_string(slot));
        const BitmapEntry* e = FindBitmapEntry(kTextureBitmap[slot]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->use, BitmapUse::kTexture);
        EXPECT_EQ(e->width, kTextureSize);
        EXPECT_EQ(e->height, kTextureSize);
        EXPECT_EQ(e->cellWidth, kSpriteCellWidth);
        EXPECT_EQ(e->cellHeight, kSpriteCellHeight);
    }
}

// Textures: every cell has see-through ground, nothing near-cyan that would show as a fringe, and
// the sheet outside the 8 x 7 cells is white.
TEST(EmbeddedBitmaps, TextureSheetsKeepCleanCyanGroundAndWhiteMargins) {
    for (const BitmapEntry& e : AllBitmaps()) {
        if (e.use != BitmapUse::kTexture)
            continue;
        SCOPED_TRACE("texture " + std::to_string(e.id));
        ResourceBytes r{};
        ASSERT_TRUE(FindEmbeddedResource(kResourceBitmap, e.id, &r));
        Bmp b = ReadBmp(r);
        ASSERT_TRUE(b.ok) << b.error;
        const int cellsW = kSheetColumns * kSheetCellWidth, cellsH = kSheetRows * kSheetCellHeight;
        int marginFaults = 0, fringe = 0;
        int cyanInCell[kSheetColumns * kSheetRows] = {};
        uint8_t c[3];
        for (int y = 0; y < b.height; ++y) {
            for (int x = 0; x < b.width; ++x) {
                b.At(x, y, c);
                // Margin pixels must leave here, because the cell index below would run outside
                // its cell or past the array.
                if (x >= cellsW || y >= cellsH) {
                    marginFaults += !(c[0] == 255 && c[1] == 255 && c[2] == 255);
                    continue;
                }
                const bool cyan = c[0] == 0 && c[1] == 255 && c[2] == 255;
                if (cyan)
                    ++cyanInCell[(y / kSheetCellHeight) * kSheetColumns + x / kSheetCellWidth];
                // The summed distance from pure cyan over the three channels: (10, 250, 250) gives
                // 10 + 5 + 5 = 20 and counts as fringe, (0, 255, 230) gives 25 and does not.
                const int d = c[0] + (255 - c[1]) + (255 - c[2]);
                if (!cyan && d < 24)
                    ++fringe;
            }
        }
        EXPECT_EQ(marginFaults, 0);
        EXPECT_EQ(fringe, 0) << "pixels close to the transparent cyan would show as a fringe";
        for (int cell = 0; cell < kSheetColumns * kSheetRows; ++cell) {
            EXPECT_GT(cyanInCell[cell], 0) << "cell " << cell << " has no transparent ground";
        }
    }
}

TEST(EmbeddedWaves, EverySoundHasItsFormatAndLength) {
    // Together with the lookup of each row this catches both a sound missing from the manifest and
    // one added without a row in the table.
    ASSERT_EQ(AllWaves().size(), std::size(kSoundTable));
    for (const SoundRow& row : kSoundTable) {
        SCOPED_TRACE("wave " + std::to_string(row.id));
        const WaveEntry* entry = FindWaveEntry(row.id);
        ASSERT_NE(entry, nullptr);
        ResourceBytes r{};
        ASSERT_TRUE(FindEmbeddedResource(kResourceWave, row.id, &r));
        Wav w = ReadWav(r);
        ASSERT_TRUE(w.ok) << w.error;
        const Chunk* fmt = w.Find("fmt ");
        const Chunk* data = w.Find("data");
        ASSERT_NE(fmt, nullptr);
        ASSERT_NE(data, nullptr);
        // The fields read below end at byte 16 of the chunk.
        ASSERT_GE(fmt->size, 16u);
        EXPECT_EQ(U16(fmt->body), 1u) << "PCM";
        EXPECT_EQ(U16(fmt->body + 2), 1u) << "mono";
        EXPECT_EQ(U32(fmt->body + 4), static_cast<uint32_t>(row.rate));
        EXPECT_EQ(U16(fmt->body + 14), static_cast<uint32_t>(row.bits));
        // Bytes per sample frame; with one channel that is a single sample, 2 bytes for 16 bits
        // and 1 for 8.
        const uint32_t block = U16(fmt->body + 12);
        EXPECT_EQ(block, static_cast<uint32_t>(row.bits / 8));
        // Bytes per second: 44100 * 2 = 88200 for a 16-bit sound.
        EXPECT_EQ(U32(fmt->body + 8), row.rate * block);
        // Has to come before the remainder and the division, which would otherwise divide by zero.
        ASSERT_GT(block, 0u);
        ASSERT_EQ(data->size % block, 0u);
        const double samples = data->size / block;
        // One sample of tolerance, since the time may not give a whole number: 0.98 s at 11025 is
        // 10804.5 samples.
        EXPECT_NEAR(samples, row.seconds * row.rate, 1.0);
        EXPECT_LT(w.IndexOf("fmt "), w.IndexOf("data"));
        const Chunk* fact = w.Find("fact");
        // Fails both ways: a fact chunk the manifest does not announce, and an announced one that
        // is absent.
        EXPECT_EQ(fact != nullptr, entry->factChunk);
        if (fact != nullptr) {
            ASSERT_EQ(fact->size, 4u);
            EXPECT_EQ(U32(fact->body), data->size / block);
            EXPECT_LT(w.IndexOf("fmt "), w.IndexOf("fact"));
            EXPECT_LT(w.IndexOf("fact"), w.IndexOf("data"));
        }
    }
}

// A sound that is silence throughout would pass every format check and still be a fault.
TEST(EmbeddedWaves, EverySoundIsAudible) {
    for (const WaveEntry& e : AllWaves()) {
        SCOPED_TRACE("wave " + std::to_string(e.id));
        ResourceBytes r{};
        ASSERT_TRUE(FindEmbeddedResource(kResourceWave, e.id, &r));
        Wav w = ReadWav(r);
        ASSERT_TRUE(w.ok) << w.error;
        const Chunk* data = w.Find("data");
        ASSERT_NE(data, nullptr);
        int peak = 0;
        // 8-bit samples are unsigned with silence at 128, so they are centred and scaled to the
        // 16-bit range. A byte of 140 gives 12 * 256 = 3072 and passes the limit, 139 gives 2816
        // and does not.
        if (e.bits == 8) {
            for (uint32_t i = 0; i < data->size; ++i)
                peak = std::max(peak, std::abs(data->body[i] - 128) * 256);
        } else {
            // The bound keeps both bytes of a sample inside the chunk.
            for (uint32_t i = 0; i + 1 < data->size; i += 2) {
                // The cast brings back the sign: 0xFFFF becomes -1, a peak of 1 and not 65535.
                peak = std::max(peak, std::abs(static_cast<int16_t>(U16(data->body + i))));
            }
        }
        EXPECT_GT(peak, 3000);
    }
}

TEST(EmbeddedIcon, GroupHoldsThirtyTwoAndSixteenPixelImagesWithMatchingMasks) {
    ResourceBytes r{};
    ASSERT_TRUE(FindEmbeddedResource(kResourceIcon, kIconGroup, &r));
    ASSERT_GE(r.size, 6u);
    EXPECT_EQ(U16(r.data), 0u);
    EXPECT_EQ(U16(r.data + 2), 1u) << "icon, not cursor";
    const uint32_t count = U16(r.data + 4);
    ASSERT_EQ(count, 2u);
    // A 6-byte header and 16 bytes per image, so the entries read in the loop are inside the
    // resource.
    ASSERT_GE(r.size, 6 + 16 * count);
    bool seen32 = false, seen16 = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = r.data + 6 + 16 * i;
        // The width is a single byte, in which 0 stands for 256.
        const int size = entry[0] == 0 ? 256 : entry[0];
        SCOPED_TRACE("icon image " + std::to_string(size));
        EXPECT_EQ(entry[1], entry[0]);
        EXPECT_EQ(U16(entry + 6), 32u);
        const uint32_t bytes = U32(entry + 8), offset = U32(entry + 12);
        // Added in 64 bits, so a huge offset cannot wrap round and pass.
        ASSERT_LE(static_cast<uint64_t>(offset) + bytes, r.size);
        const uint8_t* dib = r.data + offset;
        ASSERT_EQ(U32(dib), 40u);
        EXPECT_EQ(S32(dib + 4), size);
        EXPECT_EQ(S32(dib + 8), 2 * size) << "height counts colour and mask";
        EXPECT_EQ(U16(dib + 14), 32u);
        // One bit per pixel, padded to four bytes: 16 and 32 pixels both take 4 bytes a row.
        const uint32_t maskStride = ((size + 31) / 32) * 4;
        // Header, colour and mask together: 40 + 1024 + 64 = 1128 bytes at size 16, 40 + 4096 +
        // 128 = 4264 at size 32. The pixel loop relies on this to stay in range.
        ASSERT_EQ(bytes, 40 + 4u * size * size + maskStride * size);
        const uint8_t* colour = dib + 40;
        const uint8_t* mask = colour + 4 * size * size;
        int opaque = 0, mismatched = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const uint8_t alpha = colour[4 * (y * size + x) + 3];
                // The highest bit is the leftmost pixel: x 10 is in byte 1, shifted down by 5. A
                // set bit means see-through and so must go with alpha 0. Both planes store their
                // rows in the same order, so one y serves both.
                const bool clear = (mask[y * maskStride + x / 8] >> (7 - x % 8)) & 1;
                opaque += alpha == 255;
                mismatched += clear != (alpha == 0);
            }
        }
        EXPECT_EQ(mismatched, 0);
        EXPECT_GT(opaque, size * size / 4) << "the icon shows something";
        // Gathered over the loop, so the two images may come in either order.
        seen32 |= size == 32;
        seen16 |= size == 16;
    }
    EXPECT_TRUE(seen32);
    EXPECT_TRUE(seen16);
}

TEST(EmbeddedResources, UnknownNumbersAndWrongKindsAreNotFound) {
    struct Case {
        int kind, id;
    };
    constexpr Case kCases[] = {
        {kResourceBitmap, 133}, {kResourceBitmap, 111}, {kResourceBitmap, 174}, {kResourceWave, 112},
        {kResourceWave, 164},   {kResourceIcon, 113},   {kResourceIcon, 141},   {7, 113},
    };
    // Number 113 is a bitmap, so asking for it as an icon or as kind 7 shows that the kind has to
    // match as well as the number.
    for (const Case& c : kCases) {
        ResourceBytes r{nullptr, 12345};
        EXPECT_FALSE(FindEmbeddedResource(c.kind, c.id, &r)) << c.kind << "/" << c.id;
    }
}

}  // namespace
