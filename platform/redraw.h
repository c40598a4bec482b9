// Redrawing only what changed. A frame's draws into the back buffer wait in a
// list until the present; the list is then held against the last one, and
// only where the two differ is the back buffer composed again. Everywhere
// else the same draws would put the same pixels over what they put there
// last time, which changes nothing: copies and fills are opaque, and every
// sprite sheet is keyed to all-clear or all-opaque pixels, so drawing a
// sprite twice leaves what drawing it once leaves.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/compositor.h"

namespace platform {

// One draw into the back buffer, clipped to both buffers.
struct Draw {
    enum Kind : uint8_t { Copy, Blend, Fill };
    Kind kind;
    const PixelBuffer* source;  // null for a fill
    // What the source holds: a number that changes whenever it is written,
    // so equal numbers mean equal pixels. A fill's colour.
    uint64_t content;
    Span span;

    bool Opaque() const { return kind != Blend; }
    bool SameAs(const Draw& o) const {
        return kind == o.kind && content == o.content && span.sx == o.span.sx && span.sy == o.span.sy &&
               span.dx == o.span.dx && span.dy == o.span.dy && span.width == o.span.width &&
               span.height == o.span.height;
    }
};

struct Box {
    int left, top, right, bottom;

    bool Empty() const { return right <= left || bottom <= top; }
    int64_t Area() const { return Empty() ? 0 : int64_t{right - left} * (bottom - top); }
    bool Contains(const Box& o) const {
        return left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom;
    }
    bool Overlaps(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};
Box BoxOf(const Span& span);

// A few rectangles that never overlap, covering at least what was added.
class Region {
public:
    static constexpr int kMostBoxes = 8;

    void Clear() { count = 0; }
    void Add(Box box);
    void Add(const Region& other);
    bool Empty() const { return count == 0; }
    int Count() const { return count; }
    const Box& operator[](int i) const { return boxes[i]; }
    int64_t Area() const;

private:
    void Merge(int a, int b);
    Box boxes[kMostBoxes];
    int count = 0;
};

// Drops draws that later opaque draws cover entirely (the board under a
// help page) and cuts off the ends of those that a later opaque draw covers
// across their whole width or height. The list then puts exactly the same
// pixels over any back buffer as before.
void Cull(std::vector<Draw>& draws);

// Adds to `changed` where the two lists may put different pixels: the
// rectangle of every draw of one that has no partner in the other, partners
// taken in order.
void AddChanges(const std::vector<Draw>& before, const std::vector<Draw>& now, Region& changed);

// The draws, in their order, inside the region only.
void ComposeInside(const std::vector<Draw>& draws, const Region& region, PixelBuffer& target);

}  // namespace platform
