// The one software compositor behind both backends: every surface, texture
// and back buffer is a 32-bit pixel buffer, so the pixels a test reads are
// the pixels a player sees.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32.h"

namespace platform {

// 0x00RRGGBB for surfaces and back buffers, 0xAARRGGBB for textures.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    void Resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    }
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint32_t* Row(int y) const {
        return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    }
};

// A rectangle after clipping: `width` x `height` pixels from (sx, sy) of the
// source to (dx, dy) of the destination. Empty when nothing lies inside both.
struct Span {
    int sx, sy, dx, dy, width, height;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Cuts `source` (RECT convention) to the source and the moved rectangle to the
// destination. Empty and inverted rectangles give an empty span; no argument
// can give a span outside either buffer.
Span Clip(const RECT& source, int sourceWidth, int sourceHeight, LONG x, LONG y, int destinationWidth,
          int destinationHeight);

// Opaque copy, row by row, pixel for pixel. Overlapping copies within one
// buffer come out as if the source had been read first.
void CopyPixels(const PixelBuffer& source, const RECT& rect, PixelBuffer& destination, LONG x, LONG y);

// Draws an 0xAARRGGBB rectangle over an 0x00RRGGBB buffer by its alpha.
void BlendPixels(const PixelBuffer& source, const RECT& rect, PixelBuffer& destination, LONG x, LONG y);

// One channel-wise "source over destination"; the result has alpha 0.
uint32_t BlendPixel(uint32_t source, uint32_t destination);

void FillPixels(PixelBuffer& destination, const RECT& rect, uint32_t colour);

// The same three on a span already clipped to both buffers.
void CopySpan(const PixelBuffer& source, const Span& span, PixelBuffer& destination);
void BlendSpan(const PixelBuffer& source, const Span& span, PixelBuffer& destination);
void FillSpan(PixelBuffer& destination, const Span& span, uint32_t colour);

// For a picture without alpha: pixels whose colour equals the key's colour
// become 0 (transparent black), all others opaque. Key 0 means no key and
// only makes everything opaque.
void KeyToAlpha(PixelBuffer& picture, uint32_t colourKey);

// Nearest-pixel resampling of `source` into `destination`'s size.
void ScaleNearest(const PixelBuffer& source, PixelBuffer& destination);

// Where a frame goes in an output of the given size: aspect kept, centred,
// the largest whole-number scale when one fits, else the largest that fits.
struct Placement {
    int x, y, width, height;
};
Placement FitFrame(int frameWidth, int frameHeight, int outputWidth, int outputHeight);

}  // namespace platform
