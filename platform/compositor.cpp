/*
 * Clips, copies, blends, fills, colour-keys and scales 32-bit pixel buffers, and works out where a
 * frame sits in an output. CopyPixels, BlendPixels and FillPixels take raw rectangles, cut them
 * with Clip and pass the resulting Span to CopySpan, BlendSpan or FillSpan. Those span functions
 * index rows without bounds checks, so a span must come from Clip for the same buffers or
 * otherwise lie inside both. Nothing is remembered between calls.
 */
#include "platform/compositor.h"

#include <algorithm>
#include <cstring>

namespace platform {

Span Clip(const RECT& source, int sourceWidth, int sourceHeight, LONG x, LONG y, int destinationWidth,
          int destinationHeight) {
    // 64-bit throughout: a rectangle near the LONG limits must not wrap around.
    int64_t left = source.left, top = source.top, right = source.right, bottom = source.bottom;
    int64_t dx = x, dy = y;
    // Cutting the source's left edge moves the destination by the same amount, so the remaining
    // pixels land where they would have: left -10 with x 5 becomes left 0 with dx 15.
    if (left < 0) {
        dx -= left;
        left = 0;
    }
    if (top < 0) {
        dy -= top;
        top = 0;
    }
    right = std::min<int64_t>(right, sourceWidth);
    bottom = std::min<int64_t>(bottom, sourceHeight);
    // The same cut from the destination's side: x -4 with left 0 starts reading at column 4. This
    // may push left past right; the width below then comes out negative and the span empty.
    if (dx < 0) {
        left -= dx;
        dx = 0;
    }
    if (dy < 0) {
        top -= dy;
        dy = 0;
    }
    int64_t width = std::min<int64_t>(right - left, destinationWidth - dx);
    int64_t height = std::min<int64_t>(bottom - top, destinationHeight - dy);
    if (width <= 0 || height <= 0)
        return Span{0, 0, 0, 0, 0, 0};
    // What is left lies between 0 and a buffer dimension, so narrowing to int loses nothing.
    return Span{static_cast<int>(left), static_cast<int>(top),   static_cast<int>(dx),
                static_cast<int>(dy),   static_cast<int>(width), static_cast<int>(height)};
}

void CopySpan(const PixelBuffer& source, const Span& span, PixelBuffer& destination) {
    if (span.Empty())
        return;
    size_t bytes = static_cast<size_t>(span.width) * sizeof(uint32_t);
    // Moving down within one buffer must start at the bottom row: with sy 0 and dy 1, copying row
    // 0 first would overwrite row 1 before it is read. Sideways overlap inside a row is left to
    // memmove.
    bool downwards = &source == &destination && span.dy > span.sy;
    if (&source != &destination) {
        // Rows of two buffers never overlap; memmove would cost the sanitized
        // builds a byte-by-byte copy.
        for (int row = 0; row < span.height; ++row)
            std::memcpy(destination.Row(span.dy + row) + span.dx, source.Row(span.sy + row) + span.sx, bytes);
        return;
    }
    for (int i = 0; i < span.height; ++i) {
        int row = downwards ? span.height - 1 - i : i;
        std::memmove(destination.Row(span.dy + row) + span.dx, source.Row(span.sy + row) + span.sx, bytes);
    }
}

void CopyPixels(const PixelBuffer& source, const RECT& rect, PixelBuffer& destination, LONG x, LONG y) {
    CopySpan(source, Clip(rect, source.width, source.height, x, y, destination.width, destination.height),
             destination);
}

uint32_t BlendPixel(uint32_t source, uint32_t destination) {
    uint32_t alpha = source >> 24;
    if (alpha == 0xFF)
        return source & 0xFFFFFF;
    if (alpha == 0)
        return destination & 0xFFFFFF;
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t s = (source >> shift) & 0xFF;
        uint32_t d = (destination >> shift) & 0xFF;
        // Rounded division by 255, exact over the whole range.
        uint32_t t = s * alpha + d * (255 - alpha) + 128;
        // Stands in for the division: s 255, d 0 and alpha 128 give t 32768, then 32896 >> 8 =
        // 128. The result never exceeds 255, so no channel spills into the next.
        result |= ((t + (t >> 8)) >> 8) << shift;
    }
    return result;
}

void BlendSpan(const PixelBuffer& source, const Span& span, PixelBuffer& destination) {
    for (int row = 0; row < span.height; ++row) {
        const uint32_t* from = source.Row(span.sy + row) + span.sx;
        uint32_t* to = destination.Row(span.dy + row) + span.dx;
        // Colour-keyed sheets are all clear or all opaque: a row without a
        // pixel in between is a select, which the compiler turns into vector code.
        uint32_t between = 0;
        // True for alpha 1 to 254 only: 0 wraps round to the largest unsigned value and 255 gives
        // 254.
        for (int i = 0; i < span.width; ++i) between |= (from[i] >> 24) - 1u < 254u ? 1u : 0u;
        if (between == 0) {
            for (int i = 0; i < span.width; ++i) {
                uint32_t s = from[i];
                // All ones keeps the destination pixel, all zeros takes the source colour with its
                // alpha byte cleared.
                uint32_t keep = (s >> 24) == 0 ? 0xFFFFFFFFu : 0u;
                to[i] = (to[i] & keep) | (s & 0xFFFFFFu & ~keep);
            }
            continue;
        }
        for (int i = 0; i < span.width; ++i) {
            uint32_t s = from[i];
            uint32_t alpha = s >> 24;
            if (alpha == 0xFF)
                to[i] = s & 0xFFFFFF;
            else if (alpha != 0)
                to[i] = BlendPixel(s, to[i]);
        }
    }
}

void BlendPixels(const PixelBuffer& source, const RECT& rect, PixelBuffer& destination, LONG x, LONG y) {
    BlendSpan(source, Clip(rect, source.width, source.height, x, y, destination.width, destination.height),
              destination);
}

void FillSpan(PixelBuffer& destination, const Span& span, uint32_t colour) {
    for (int row = 0; row < span.height; ++row) {
        uint32_t* to = destination.Row(span.dy + row) + span.dx;
        std::fill(to, to + span.width, colour);
    }
}

// The rectangle serves as source and target on the same buffer, so Clip merely trims it to the
// buffer's edges.
void FillPixels(PixelBuffer& destination, const RECT& rect, uint32_t colour) {
    FillSpan(destination,
             Clip(rect, destination.width, destination.height, rect.left, rect.top, destination.width,
                  destination.height),
             colour);
}

void KeyToAlpha(PixelBuffer& picture, uint32_t colourKey) {
    uint32_t key = colourKey & 0xFFFFFF;
    // Tested on the whole value, not the masked key: 0xFF000000 keys black, while 0 keys nothing.
    bool keyed = colourKey != 0;
    for (uint32_t& pixel : picture.pixels) {
        uint32_t colour = pixel & 0xFFFFFF;
        pixel = keyed && colour == key ? 0u : 0xFF000000u | colour;
    }
}

void ScaleNearest(const PixelBuffer& source, PixelBuffer& destination) {
    if (source.width <= 0 || source.height <= 0)
        return;
    for (int y = 0; y < destination.height; ++y) {
        // Rounds down, so two source rows spread over four as 0, 0, 1, 1, and the last index stays
        // below the source height.
        int sy = static_cast<int>(static_cast<int64_t>(y) * source.height / destination.height);
        const uint32_t* from = source.Row(sy);
        uint32_t* to = destination.Row(y);
        for (int x = 0; x < destination.width; ++x)
            to[x] = from[static_cast<int64_t>(x) * source.width / destination.width];
    }
}

Placement FitFrame(int frameWidth, int frameHeight, int outputWidth, int outputHeight) {
    if (frameWidth <= 0 || frameHeight <= 0 || outputWidth <= 0 || outputHeight <= 0)
        return Placement{0, 0, 0, 0};
    // 640x480 in 1920x1080 gives min(3, 2) = 2: a 1280x960 picture at (320, 60). Zero means the
    // frame is larger than the output in some direction.
    int whole = std::min(outputWidth / frameWidth, outputHeight / frameHeight);
    int64_t width, height;
    if (whole >= 1) {
        width = static_cast<int64_t>(frameWidth) * whole;
        height = static_cast<int64_t>(frameHeight) * whole;
    } else if (static_cast<int64_t>(outputWidth) * frameHeight <=
               static_cast<int64_t>(outputHeight) * frameWidth) {
        width = outputWidth;  // narrower than the frame: bars above and below
        // A very flat frame would round to no height at all, hence at least one row.
        height = std::max<int64_t>(1, static_cast<int64_t>(outputWidth) * frameHeight / frameWidth);
    } else {
        // Height is the limit here: 640x480 in 600x400 becomes 533x400, with x at 33.
        height = outputHeight;
        width = std::max<int64_t>(1, static_cast<int64_t>(outputHeight) * frameWidth / frameHeight);
    }
    return Placement{static_cast<int>((outputWidth - width) / 2),
                     static_cast<int>((outputHeight - height) / 2), static_cast<int>(width),
                     static_cast<int>(height)};
}

}  // namespace platform
