// Where the display's pixels go. The compositor keeps and moves them; a
// backend that shows nothing plugs in the sink that keeps none. Either way
// the display makes the same objects and answers every call the same.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/compositor.h"

namespace platform {

enum class PictureUse { Surface, Texture };

class PixelSink {
public:
    virtual ~PixelSink() = default;
    // Storage for a new image surface (cleared to black).
    virtual void Make(PixelBuffer& buffer, int width, int height) = 0;
    // Picture resource `id` at its own size, made ready for its use: for a
    // surface unchanged (a colour key turns its pixels transparent black),
    // for a texture keyed to alpha. Every object showing the same picture
    // the same way shares this one copy. Null when the program has no such
    // picture or its bytes are no bitmap.
    virtual std::shared_ptr<const PixelBuffer> Picture(int id, PictureUse use, uint32_t colourKey) = 0;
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

// Decoded pictures live while an object shows them; kept, they outlive the
// objects (and a Reset) until kept no more, so a tool that starts the game
// again and again decodes each once. Forget drops what is kept.
void KeepPictures(bool keep);
void ForgetPictures();

}  // namespace platform
