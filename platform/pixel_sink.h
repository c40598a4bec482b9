// Where the display's pixels go. The compositor keeps and moves them; a
// backend that shows nothing plugs in the sink that keeps none. Either way
// the display makes the same objects and answers every call the same.
#pragma once

#include <cstdint>

#include "platform/compositor.h"

namespace platform {

class PixelSink {
public:
    virtual ~PixelSink() = default;
    // Storage for a new image surface (cleared to black).
    virtual void Make(PixelBuffer& buffer, int width, int height) = 0;
    // Picture resource `id` at its own size; false when the program has no
    // such picture or its bytes are no bitmap.
    virtual bool Picture(int id, PixelBuffer* out) = 0;
    virtual void Copy(const PixelBuffer& source, const RECT& rect, PixelBuffer& destination, LONG x,
                      LONG y) = 0;
    virtual void Blend(const PixelBuffer& source, const RECT& rect, PixelBuffer& destination, LONG x,
                       LONG y) = 0;
    virtual void Fill(PixelBuffer& destination, const RECT& rect, uint32_t colour) = 0;
};

// The compositor: every pixel decoded, copied and blended.
PixelSink& ComposedPixels();
// No pixels at all: pictures are checked to be there, not decoded; buffers
// stay empty, so what was made here draws nothing under any sink.
PixelSink& NoPixels();

}  // namespace platform
