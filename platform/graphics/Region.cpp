/*
 * Keeps a Region's rectangle list short while covering at least the pixels added. `add` drops a
 * rectangle that one held rectangle already contains, then `mergeCheaply` joins every pair whose
 * bounding box costs no extra pixels, then `limitCount` merges the least wasteful pairs down to
 * `maximumRects`. `subtract` rebuilds the list from the bands each rectangle leaves outside the
 * cut, and `intersect` clips each rectangle. The `waste` measure drives both kinds of merge.
 */
#include "platform/graphics/Region.h"

#include <limits>

namespace graphics {

namespace {

// Pixels the bounding box of `a` and `b` holds beyond the two themselves.
std::int64_t waste(const PixelRect& a, const PixelRect& b)
{
    // Union area is a + b − overlap, so this is the box minus the union. Example: 0,0,2×2 and
    // 2,0,2×2 abut along a whole side: box 8 − 4 − 4 + 0 = 0, so they merge freely. 0,0,2×2 and
    // 2,2,2×2 touch only at a corner: 16 − 8 = 8.
    return a.united(b).area() - a.area() - b.area() + a.intersection(b).area();
}

// The parts of `rect` outside `cut`: up to four bands, above, below, left and right of it.
void appendDifference(const PixelRect& rect, const PixelRect& cut, std::vector<PixelRect>& out)
{
    const PixelRect overlap = rect.intersection(cut);
    if (overlap.isEmpty()) {
        out.push_back(rect);
        return;
    }
    auto keep = [&out](PixelRect part) {
        if (!part.isEmpty()) {
            out.push_back(part);
        }
    };
    // Top and bottom bands span the full width, side bands only the overlap's rows, so no two
    // pieces overlap. Example: 10×10 at 0,0 minus 4×4 at 3,3 gives 10×3 above, 10×3 below, 3×4
    // left and 3×4 right.
    keep({rect.x, rect.y, rect.width, overlap.y - rect.y});
    keep({rect.x, overlap.maxY(), rect.width, rect.maxY() - overlap.maxY()});
    keep({rect.x, overlap.y, overlap.x - rect.x, overlap.height});
    keep({overlap.maxX(), overlap.y, rect.maxX() - overlap.maxX(), overlap.height});
}

} // namespace

void Region::add(PixelRect rect)
{
    if (rect.isEmpty()) {
        return;
    }
    for (const auto& existing : rects_) {
        // Only containment by one single rectangle is checked, not coverage by several together.
        if (existing.contains(rect)) {
            return;
        }
    }
    rects_.push_back(rect);
    mergeCheaply();
    limitCount();
}

void Region::add(const Region& other)
{
    for (const auto& rect : other.rects_) {
        add(rect);
    }
}

void Region::mergeCheaply()
{
    // The scan restarts after each merge, because the grown rectangle may now merge at no cost
    // with one already passed.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects_.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < rects_.size() && !merged; ++j) {
                if (waste(rects_[i], rects_[j]) <= 0) {
                    rects_[i] = rects_[i].united(rects_[j]);
                    rects_.erase(rects_.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
            }
        }
    }
}

void Region::limitCount()
{
    // Each round joins the pair whose box adds the fewest pixels, so the region only grows here.
    // After a subtraction has left many pieces, this may run several rounds.
    while (rects_.size() > maximumRects) {
        std::size_t bestI = 0;
        std::size_t bestJ = 1;
        std::int64_t least = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            for (std::size_t j = i + 1; j < rects_.size(); ++j) {
                if (const auto w = waste(rects_[i], rects_[j]); w < least) {
                    least = w;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        rects_[bestI] = rects_[bestI].united(rects_[bestJ]);
        rects_.erase(rects_.begin() + std::ptrdiff_t(bestJ));
        mergeCheaply();
    }
}

bool Region::subtract(PixelRect rect)
{
    if (rect.isEmpty()) {
        return true;
    }
    std::vector<PixelRect> remaining;
    for (const auto& existing : rects_) {
        appendDifference(existing, rect, remaining);
    }
    // `rects_` is replaced only on success, so on false the region is exactly as it was.
    if (remaining.size() > maximumFragments) {
        return false;
    }
    rects_ = std::move(remaining);
    return true;
}

void Region::intersect(PixelRect rect)
{
    std::vector<PixelRect> kept;
    for (const auto& existing : rects_) {
        if (auto part = existing.intersection(rect); !part.isEmpty()) {
            kept.push_back(part);
        }
    }
    rects_ = std::move(kept);
}

bool Region::intersects(PixelRect rect) const
{
    for (const auto& existing : rects_) {
        if (existing.intersects(rect)) {
            return true;
        }
    }
    return false;
}

PixelRect Region::bounds() const
{
    PixelRect box;
    for (const auto& existing : rects_) {
        box = box.united(existing);
    }
    return box;
}

} // namespace graphics
