#pragma once

#include "platform/graphics/PixelRect.h"

#include <cstddef>
#include <vector>

namespace graphics {

/*
 * A set of device pixels kept as a few rectangles, for damage and for what an opaque layer hides.
 *
 * `add` may take in more than it is given: a rectangle that costs no extra pixels to merge (it overlaps
 * or abuts another along a whole side) merges into their bounding box, and past `maximumRects` the two
 * whose bounding box wastes least merge. Damage only needs to cover what changed, and a frame is then
 * painted in a handful of passes. `subtract` and `intersect` are exact, except that a subtraction that
 * would split the region into more than `maximumFragments` pieces leaves it as it was.
 */
class Region {
public:
    static constexpr std::size_t maximumRects = 8;
    static constexpr std::size_t maximumFragments = 64;

    Region() = default;
    explicit Region(PixelRect rect) { add(rect); }

    void add(PixelRect rect);
    void add(const Region& other);
    // False when the region was left as it was, being cut into too many pieces.
    bool subtract(PixelRect rect);
    void intersect(PixelRect rect);

    bool isEmpty() const { return rects_.empty(); }
    bool intersects(PixelRect rect) const;
    PixelRect bounds() const;
    const std::vector<PixelRect>& rects() const { return rects_; }

private:
    void mergeCheaply();
    void limitCount();

    std::vector<PixelRect> rects_;
};

} // namespace graphics
