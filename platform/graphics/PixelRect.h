#pragma once

#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace graphics {

// A rectangle of whole device pixels: columns x ... x + width - 1, rows y ... y + height - 1.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int maxX() const { return x + width; }
    int maxY() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    std::int64_t area() const { return isEmpty() ? 0 : std::int64_t(width) * height; }

    bool intersects(const PixelRect& o) const
    {
        return !isEmpty() && !o.isEmpty() && x < o.maxX() && o.x < maxX() && y < o.maxY() && o.y < maxY();
    }
    PixelRect intersection(const PixelRect& o) const
    {
        if (!intersects(o)) {
            return {};
        }
        const int x0 = std::max(x, o.x);
        const int y0 = std::max(y, o.y);
        return {x0, y0, std::min(maxX(), o.maxX()) - x0, std::min(maxY(), o.maxY()) - y0};
    }
    // The bounding box of both; an empty rectangle adds nothing.
    PixelRect united(const PixelRect& o) const
    {
        if (isEmpty()) {
            return o;
        }
        if (o.isEmpty()) {
            return *this;
        }
        const int x0 = std::min(x, o.x);
        const int y0 = std::min(y, o.y);
        return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
    }
    bool contains(const PixelRect& o) const
    {
        return o.isEmpty() ||
               (!isEmpty() && o.x >= x && o.y >= y && o.maxX() <= maxX() && o.maxY() <= maxY());
    }
    Rect rect() const { return {double(x), double(y), double(width), double(height)}; }

    // The pixels `rect` touches (device coordinates); edges within a millionth of a pixel of a whole
    // number count as on it, so that arithmetic noise does not add a row.
    static PixelRect enclosing(Rect rect)
    {
        if (rect.isEmpty() || !std::isfinite(rect.minX()) || !std::isfinite(rect.minY()) ||
            !std::isfinite(rect.maxX()) || !std::isfinite(rect.maxY())) {
            return {};
        }
        return fromEdges(std::floor(rect.minX() + slack), std::floor(rect.minY() + slack),
                         std::ceil(rect.maxX() - slack), std::ceil(rect.maxY() - slack));
    }
    // The pixels that lie wholly inside `rect`.
    static PixelRect inside(Rect rect)
    {
        if (rect.isEmpty() || !std::isfinite(rect.minX()) || !std::isfinite(rect.minY()) ||
            !std::isfinite(rect.maxX()) || !std::isfinite(rect.maxY())) {
            return {};
        }
        return fromEdges(std::ceil(rect.minX() - slack), std::ceil(rect.minY() - slack),
                         std::floor(rect.maxX() + slack), std::floor(rect.maxY() + slack));
    }

    friend bool operator==(const PixelRect&, const PixelRect&) = default;

private:
    static constexpr double slack = 1e-6;
    // Far beyond any bitmap (Cairo stops at 32767), near enough that widths stay ints.
    static constexpr double limit = 1 << 28;

    static PixelRect fromEdges(double x0, double y0, double x1, double y1)
    {
        x0 = std::clamp(x0, -limit, limit);
        y0 = std::clamp(y0, -limit, limit);
        x1 = std::clamp(x1, -limit, limit);
        y1 = std::clamp(y1, -limit, limit);
        if (x1 <= x0 || y1 <= y0) {
            return {};
        }
        return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
    }
};

} // namespace graphics
