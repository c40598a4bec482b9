// A small PNG writer for the tools: 8-bit RGB or RGBA, each row filtered the way that packs best,
// squeezed with zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `pixels` holds rows top first, `channels` (3: RGB, 4: RGBA) bytes a pixel.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
              int channels = 3);
// The same file's bytes, for callers that keep them.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& pixels, int channels = 3);
