/*
 * Plain value types for view geometry in points. A Rect is half-open: it holds its minimum edges
 * but not its maximum ones. An empty rectangle (a zero or negative side) adds nothing to a union
 * and comes back all-zero from an intersection. AffineTransform composes like a matrix product,
 * with the argument of concatenating applied first.
 */
#pragma once

#include <algorithm>

namespace graphics {

// Points, sizes and rectangles in points (not pixels), y growing downwards, as views use them.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    // A zero or negative side is empty; a rectangle with a negative size is not normalised here.
    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    bool isEmpty() const { return size.isEmpty(); }

    // The maximum edges are excluded: Rect(0, 0, 10, 10) contains (0, 0) but not (10, 5).
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& o) const
    {
        // Strict comparisons, so two rectangles that only share an edge do not intersect.
        return minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
    }
    Rect intersection(const Rect& o) const
    {
        const double x0 = std::max(minX(), o.minX());
        const double y0 = std::max(minY(), o.minY());
        const double x1 = std::min(maxX(), o.maxX());
        const double y1 = std::min(maxY(), o.maxY());
        // When there is no overlap the result is the default rectangle at (0, 0), so its position
        // is lost and only its emptiness tells.
        if (x1 <= x0 || y1 <= y0) {
            return {};
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The bounding box of both; an empty rectangle adds nothing.
    Rect united(const Rect& o) const
    {
        // Emptiness is judged by size alone, so an empty rectangle's origin never stretches the
        // bounding box.
        if (isEmpty()) {
            return o;
        }
        if (o.isEmpty()) {
            return *this;
        }
        const double x0 = std::min(minX(), o.minX());
        const double y0 = std::min(minY(), o.minY());
        return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
    }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    Rect insetBy(double dx, double dy) const
    {
        // Positive insets shrink from both sides; insets larger than half a side leave a negative
        // size, which isEmpty reports as empty.
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

} // namespace graphics

namespace graphics {

// An affine map (x', y') = (a x + c y + tx, b x + d y + ty), composed as the platform's transforms are:
// `t.translated(...)` and `t.scaled(...)` apply the new step first, in the space that `t` maps from.
struct AffineTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

    // this ∘ other: `other` is applied first, then this.
    constexpr AffineTransform concatenating(const AffineTransform& o) const
    {
        // The usual 2×3 matrix product. Example: translation(10, 0).concatenating(scale(2, 2))
        // maps (1, 1) first to (2, 2) and then to (12, 2).
        return {a * o.a + c * o.b,         b * o.a + d * o.b,         a * o.c + c * o.d,
                b * o.c + d * o.d,         a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // For example, scale(2, 2).translated(5, 0) maps (0, 0) to (10, 0): the translation happens in
    // the unscaled space.
    constexpr AffineTransform translated(double x, double y) const { return concatenating(translation(x, y)); }
    constexpr AffineTransform scaled(double sx, double sy) const { return concatenating(scale(sx, sy)); }
    constexpr Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Compared exactly, so a rotation by a multiple of 90° that leaves rounding residue in b or c
    // does not count. A flip still counts as axis-aligned.
    bool isAxisAligned() const { return b == 0 && c == 0; }
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace graphics
