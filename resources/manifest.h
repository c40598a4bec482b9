// Every resource the program carries: number, kind, size or sample format, grid, and what it shows.
#pragma once

#include <cstdint>
#include <span>

enum class BitmapUse : uint8_t {
    kSurface,  // copied opaque; cyan stays cyan
    kTexture,  // drawn as a sprite; pure cyan is see-through
};

struct BitmapEntry {
    int id;
    int width, height;
    int cellWidth, cellHeight;  // the grid the drawing code cuts it into
    int columns, rows;
    BitmapUse use;
    const char* what;
};

struct WaveEntry {
    int id;
    const char* name;
    int bits;          // 8: unsigned samples, 16: signed little-endian
    int rate;          // samples per second
    int centiseconds;  // playing time as the sound table gives it
    bool factChunk;    // carries a 4-byte `fact` chunk between `fmt ` and `data`
    int samples() const { return static_cast<int>((static_cast<int64_t>(centiseconds) * rate + 50) / 100); }
};

constexpr int kIconGroup = 140;
constexpr int kIconSizes[2] = {32, 16};

// Texture sheets: 256 x 256, cells 23 x 29 in 8 columns and 7 rows at the top left.
constexpr int kSheetSize = 256;
constexpr int kSheetCellWidth = 23;
constexpr int kSheetCellHeight = 29;
constexpr int kSheetColumns = 8;
constexpr int kSheetRows = 7;

std::span<const BitmapEntry> AllBitmaps();
std::span<const WaveEntry> AllWaves();
// Null for a number the program does not carry.
const BitmapEntry* FindBitmapEntry(int id);
const WaveEntry* FindWaveEntry(int id);
