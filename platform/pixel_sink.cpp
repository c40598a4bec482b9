/*
 * Provides two interchangeable pixel sinks, each a single object for the whole program. One
 * decodes pictures on request, shares them through a table and passes drawing on to the
 * compositor's functions; the other only checks that a picture is there and draws nothing. The
 * keep and forget functions act on the first sink's table alone.
 */
#include "platform/pixel_sink.h"

#include <map>
#include <tuple>
#include <vector>

#include "platform/media.h"

namespace platform {
namespace {

class Composed final : public PixelSink {
public:
    void Make(PixelBuffer& buffer, int width, int height) override { buffer.Resize(width, height); }
    std::shared_ptr<const PixelBuffer> Picture(int id, PictureUse use, uint32_t colourKey) override {
        Key key{id, use, colourKey};
        auto found = cache.find(key);
        if (found != cache.end()) {
            if (auto alive = found->second.lock())
                return alive;
        }
        auto picture = std::make_shared<PixelBuffer>();
        if (!LoadBitmapResource(id, picture.get()))
            return nullptr;
        // A texture is keyed whatever the key, while for a surface a key of 0 means none.
        if (use == PictureUse::Texture) {
            KeyToAlpha(*picture, colourKey);
        } else if (colourKey != 0) {
            // Decoded pixels have a zero top byte, so the key loses its own: 0xFFFF00FF matches
            // pixels of 0x00FF00FF.
            uint32_t keyed = colourKey & 0xFFFFFF;
            for (uint32_t& pixel : picture->pixels)
                if (pixel == keyed)
                    pixel = 0;
        }
        // Reached only after a successful decode, so a failure is tried again next time; an
        // expired entry is overwritten here.
        cache[key] = picture;
        if (keep)
            kept.push_back(picture);
        return picture;
    }

    struct Key {
        int id;
        PictureUse use;
        uint32_t colourKey;
        bool operator<(const Key& other) const {
            return std::tie(id, use, colourKey) < std::tie(other.id, other.use, other.colourKey);
        }
    };
    // Weak, so the table alone keeps no pixels alive.
    std::map<Key, std::weak_ptr<const PixelBuffer>> cache;
    std::vector<std::shared_ptr<const PixelBuffer>> kept;
    bool keep = false;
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
    std::shared_ptr<const PixelBuffer> Picture(int id, PictureUse, uint32_t) override {
        // One shared empty buffer stands for every picture found, since callers tell presence by a
        // non-null pointer.
        static const auto empty = std::make_shared<const PixelBuffer>();
        return BitmapResourceThere(id) ? empty : nullptr;
    }
    void Copy(const PixelBuffer&, const RECT&, PixelBuffer&, LONG, LONG) override {}
    void Blend(const PixelBuffer&, const RECT&, PixelBuffer&, LONG, LONG) override {}
    void Fill(PixelBuffer&, const RECT&, uint32_t) override {}
};

Composed composed;
None none;

}  // namespace

void KeepPictures(bool keep) {
    composed.keep = keep;
    if (!keep)
        composed.kept.clear();
}

// Objects still holding a picture keep their copy, but the next request decodes anew. Whether new
// pictures are kept stays as set.
void ForgetPictures() {
    composed.kept.clear();
    composed.cache.clear();
}

PixelSink& ComposedPixels() {
    return composed;
}

PixelSink& NoPixels() {
    return none;
}

}  // namespace platform
