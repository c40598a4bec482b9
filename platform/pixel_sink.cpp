#include "platform/pixel_sink.h"

#include "platform/media.h"

namespace platform {
namespace {

class Composed final : public PixelSink {
public:
    void Make(PixelBuffer& buffer, int width, int height) override { buffer.Resize(width, height); }
    bool Picture(int id, PixelBuffer* out) override { return LoadBitmapResource(id, out); }
    void Copy(const PixelBuffer& source, const RECT& rect, PixelBuffer& destination, LONG x,
              LONG y) override {
        CopyPixels(source, rect, destination, x, y);
    }
    void Blend(const PixelBuffer& source, const RECT& rect, PixelBuffer& destination, LONG x,
               LONG y) override {
        BlendPixels(source, rect, destination, x, y);
    }
    void Fill(PixelBuffer& destination, const RECT& rect, uint32_t colour) override {
        FillPixels(destination, rect, colour);
    }
};

class None final : public PixelSink {
public:
    void Make(PixelBuffer&, int, int) override {}
    bool Picture(int id, PixelBuffer*) override { return BitmapResourceThere(id); }
    void Copy(const PixelBuffer&, const RECT&, PixelBuffer&, LONG, LONG) override {}
    void Blend(const PixelBuffer&, const RECT&, PixelBuffer&, LONG, LONG) override {}
    void Fill(PixelBuffer&, const RECT&, uint32_t) override {}
};

Composed composed;
None none;

}  // namespace

PixelSink& ComposedPixels() {
    return composed;
}

PixelSink& NoPixels() {
    return none;
}

}  // namespace platform
