#include "platform/redraw.h"

#include <algorithm>

namespace platform {
namespace {

Box Bound(const Box& a, const Box& b) {
    return Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
}

Box Meet(const Box& a, const Box& b) {
    return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

// Pixels the bounding box of two boxes holds that neither does.
int64_t Waste(const Box& a, const Box& b) {
    return Bound(a, b).Area() - a.Area() - b.Area() + Meet(a, b).Area();
}

// Boxes close enough that one box for both costs little more than two.
bool WorthMerging(const Box& a, const Box& b) {
    return a.Overlaps(b) || 4 * Waste(a, b) <= a.Area() + b.Area();
}

// The part of `span` inside `box`, source moved along.
Span Inside(const Span& span, const Box& box) {
    Box cut = Meet(BoxOf(span), box);
    if (cut.Empty())
        return Span{0, 0, 0, 0, 0, 0};
    return Span{span.sx + cut.left - span.dx, span.sy + cut.top - span.dy, cut.left, cut.top,
                cut.right - cut.left,         cut.bottom - cut.top};
}

// Of the opaque draws seen, the largest few: the ones that cover others.
constexpr int kCovers = 8;
constexpr int kLookAhead = 8;  // draws a list may gain or lose between two that match

}  // namespace

Box BoxOf(const Span& span) {
    return Box{span.dx, span.dy, span.dx + span.width, span.dy + span.height};
}

void Region::Add(Box box) {
    if (box.Empty())
        return;
    for (int i = 0; i < count;) {
        if (boxes[i].Contains(box))
            return;
        if (WorthMerging(boxes[i], box)) {
            box = Bound(boxes[i], box);
            boxes[i] = boxes[--count];
            i = 0;  // the larger box may now reach others
            continue;
        }
        ++i;
    }
    if (count < kMostBoxes) {
        boxes[count++] = box;
        return;
    }
    // Full: the two (the new one among them) whose joining wastes least become one.
    int bestA = 0, bestB = -1;
    int64_t least = Waste(boxes[0], box);
    for (int a = 0; a < count; ++a) {
        int64_t w = Waste(boxes[a], box);
        if (w < least) {
            least = w;
            bestA = a;
            bestB = -1;
        }
        for (int b = a + 1; b < count; ++b) {
            w = Waste(boxes[a], boxes[b]);
            if (w < least) {
                least = w;
                bestA = a;
                bestB = b;
            }
        }
    }
    if (bestB < 0) {
        Box joined = Bound(boxes[bestA], box);
        boxes[bestA] = boxes[--count];
        Add(joined);
        return;
    }
    Box joined = Bound(boxes[bestA], boxes[bestB]);
    boxes[bestB] = boxes[--count];
    boxes[bestA] = boxes[--count];
    Add(joined);
    Add(box);
}

void Region::Add(const Region& other) {
    for (int i = 0; i < other.count; ++i) Add(other.boxes[i]);
}

int64_t Region::Area() const {
    int64_t area = 0;
    for (int i = 0; i < count; ++i) area += boxes[i].Area();
    return area;
}

void Cull(std::vector<Draw>& draws) {
    Box covers[kCovers];
    int coverCount = 0;
    size_t kept = draws.size();
    // From the last draw back, so that every cover seen is drawn later.
    for (size_t k = draws.size(); k-- > 0;) {
        Draw& draw = draws[k];
        Box whole = BoxOf(draw.span);
        Box box = whole;
        bool hidden = false;
        for (int c = 0; c < coverCount && !hidden; ++c) {
            const Box& cover = covers[c];
            if (cover.Contains(box)) {
                hidden = true;
                break;
            }
            bool cut = false;
            if (cover.top <= box.top && cover.bottom >= box.bottom) {
                if (cover.left <= box.left && cover.right > box.left) {
                    box.left = cover.right;
                    cut = true;
                } else if (cover.right >= box.right && cover.left < box.right) {
                    box.right = cover.left;
                    cut = true;
                }
            } else if (cover.left <= box.left && cover.right >= box.right) {
                if (cover.top <= box.top && cover.bottom > box.top) {
                    box.top = cover.bottom;
                    cut = true;
                } else if (cover.bottom >= box.bottom && cover.top < box.bottom) {
                    box.bottom = cover.top;
                    cut = true;
                }
            }
            if (cut)
                c = -1;  // what is left may now lie inside a cover looked at already
        }
        if (!hidden) {
            draw.span = Inside(draw.span, box);
            draws[--kept] = draw;
        }
        if (!draw.Opaque())
            continue;
        // Its whole rectangle covers what came before, however much of it was itself covered.
        if (coverCount < kCovers) {
            covers[coverCount++] = whole;
            continue;
        }
        int smallest = 0;
        for (int c = 1; c < kCovers; ++c)
            if (covers[c].Area() < covers[smallest].Area())
                smallest = c;
        if (whole.Area() > covers[smallest].Area())
            covers[smallest] = whole;
    }
    draws.erase(draws.begin(), draws.begin() + static_cast<std::ptrdiff_t>(kept));
}

void AddChanges(const std::vector<Draw>& before, const std::vector<Draw>& now, Region& changed) {
    size_t i = 0, j = 0;
    while (i < before.size() && j < now.size()) {
        if (before[i].SameAs(now[j])) {
            ++i;
            ++j;
            continue;
        }
        // The nearest place where the two lists meet again: draws gone, or draws new.
        size_t gone = 0, added = 0;
        for (size_t d = 1; d <= kLookAhead; ++d) {
            if (i + d < before.size() && before[i + d].SameAs(now[j])) {
                gone = d;
                break;
            }
            if (j + d < now.size() && before[i].SameAs(now[j + d])) {
                added = d;
                break;
            }
        }
        if (gone == 0 && added == 0)
            gone = added = 1;  // one draw changed in place
        for (size_t d = 0; d < gone; ++d) changed.Add(BoxOf(before[i + d].span));
        for (size_t d = 0; d < added; ++d) changed.Add(BoxOf(now[j + d].span));
        i += gone;
        j += added;
    }
    for (; i < before.size(); ++i) changed.Add(BoxOf(before[i].span));
    for (; j < now.size(); ++j) changed.Add(BoxOf(now[j].span));
}

void ComposeInside(const std::vector<Draw>& draws, const Region& region, PixelBuffer& target) {
    for (const Draw& draw : draws) {
        for (int r = 0; r < region.Count(); ++r) {
            Span span = Inside(draw.span, region[r]);
            if (span.Empty())
                continue;
            switch (draw.kind) {
                case Draw::Copy:
                    CopySpan(*draw.source, span, target);
                    break;
                case Draw::Blend:
                    BlendSpan(*draw.source, span, target);
                    break;
                case Draw::Fill:
                    FillSpan(target, span, static_cast<uint32_t>(draw.content));
                    break;
            }
        }
    }
}

}  // namespace platform
