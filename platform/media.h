// Pictures, sounds and the icon, decoded from the bytes of the program's
// resources. The game decodes each where it makes something of it and keeps
// only that: a picture held twice, or a sound held in two formats, is memory
// a player's machine pays for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/compositor.h"
#include "platform/resources.h"

namespace platform {

struct Wave {
    int rate = 0;
    int channels = 0;
    int bits = 0;               // per sample
    uint16_t format = 0;        // SDL's code for the sample format
    std::vector<uint8_t> data;  // the sample data only

    uint64_t Frames() const;
    uint64_t Milliseconds() const;  // playing time, rounded to the nearest
};

// A BMP file to 0x00RRGGBB rows, top row first.
bool DecodeBitmap(const uint8_t* bytes, size_t size, PixelBuffer* out);
// The size of a BMP file's picture, read from its headers without decoding
// (and without allocating): false for bytes that cannot hold that picture.
bool BitmapSize(const uint8_t* bytes, size_t size, int* width, int* height);
// A RIFF WAVE file; chunks that are not needed (fact, LIST) are skipped.
bool DecodeWave(const uint8_t* bytes, size_t size, Wave* out);
// Where a RIFF WAVE file's PCM samples lie in its bytes, and their format,
// without decoding or copying; false for bytes that are no PCM wave.
struct WaveLayout {
    int rate = 0, channels = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;  // whole frames only
};
bool FindWaveData(const uint8_t* bytes, size_t size, WaveLayout* out);
// The playing time of a RIFF WAVE file, read from its chunks without
// decoding (and without allocating); false for bytes that are no wave.
bool WaveMilliseconds(const uint8_t* bytes, size_t size, uint64_t* milliseconds);
// An ICO file to 0xAARRGGBB: its largest image of 24 or 32 bits, with the
// transparency of its alpha channel or else of its mask.
bool DecodeIcon(const uint8_t* bytes, size_t size, PixelBuffer* out);

// By resource number, decoded afresh into out; false when the program has
// no such resource or its bytes do not decode.
bool LoadBitmapResource(int id, PixelBuffer* out);
bool LoadWaveResource(int id, Wave* out);
// Whether resource `id` is a picture, from its headers alone.
bool BitmapResourceThere(int id);
// The same picture, decoded once and kept until ClearMediaCache: for tools
// that look at pictures again and again, never for the game itself.
const PixelBuffer* BitmapResource(int id);

// Where resources come from: the program's own table unless a test or tool
// puts another source in front (null gives the program's own back).
typedef bool (*ResourceSource)(int kind, int id, ResourceBytes* out);
void SetResourceSource(ResourceSource source);
bool LookUpResource(int kind, int id, ResourceBytes* out);
// Forgets every decoded resource.
void ClearMediaCache();

}  // namespace platform
