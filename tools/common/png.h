// A minimal PNG writer for the tools: 8-bit RGB or RGBA, one IDAT of stored
// (uncompressed) deflate blocks, so no compression library is needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `pixels` holds rows top first, `channels` (3: RGB, 4: RGBA) bytes a pixel.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
              int channels = 3);
