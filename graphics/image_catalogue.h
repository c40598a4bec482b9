// Which bitmap resource fills which slot, and the sizes of the surfaces.
#pragma once

constexpr int kBoardBitmap = 113;

constexpr int kSurfaceBitmap[27] = {139, 128, 138, 137, 135, 126, 114, 136, 116, 112, 164, 125, 117, 122,
                                    119, 121, 124, 120, 123, 118, 149, 153, 154, 152, 168, 169, 170};

struct SurfaceSize {
    int width, height;
};
constexpr SurfaceSize kBoardSize = {480, 480};
constexpr SurfaceSize kSurfaceSize[27] = {
    {32, 168},   {32, 168},  {32, 168},  {32, 168},  {32, 168},  {64, 80},   {176, 16},
    {160, 1248}, {160, 288}, {240, 191}, {132, 299}, {400, 800}, {150, 150}, {640, 480},
    {540, 480},  {540, 480}, {540, 480}, {540, 480}, {540, 480}, {540, 480}, {32, 336},
    {32, 336},   {32, 336},  {32, 336},  {32, 336},  {32, 336},  {32, 336}};

constexpr int kTextureBitmap[22] = {129, 127, 132, 131, 130, 115, 141, 142, 143, 144, 165,
                                    166, 167, 145, 146, 147, 148, 171, 172, 173, 150, 151};
constexpr int kTextureSize = 256;
constexpr int kSpriteCellWidth = 23;
constexpr int kSpriteCellHeight = 29;
