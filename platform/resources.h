// The resources built into the program, found by kind and number.
#pragma once

#include <cstddef>
#include <cstdint>

enum ResourceKind : int {
    kResourceBitmap = 2,  // a complete 24-bit BMP file
    kResourceIcon = 14,   // the icon group: a complete ICO file
    kResourceWave = 100,  // a complete RIFF WAVE file
};

struct ResourceBytes {
    const uint8_t* data;
    size_t size;
};

// False when the program holds no such resource.
bool FindEmbeddedResource(int kind, int id, ResourceBytes* out);
