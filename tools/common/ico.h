// Reads the images of an ICO file (the program's icon group) for the tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct IconImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top first
};

// Every 24- or 32-bit image of the file, in the file's order; empty when the file is unreadable.
std::vector<IconImage> ReadIconImages(const uint8_t* data, size_t size);
// The image of exactly size x size, else the largest image scaled to that size: pixel for pixel when
// the size is a whole multiple of it, by the mean of each covered block otherwise.
IconImage IconOfSize(const std::vector<IconImage>& images, int size);
// Bytes R, G, B, A per pixel, as the PNG writer takes them.
std::vector<uint8_t> IconRgba(const IconImage& image);
