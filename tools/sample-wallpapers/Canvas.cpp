/*
 * A software raster that keeps three floats per pixel, row by row, starting at black. Colours live
 * nominally in 0 to 1 but are only clamped in toRgb8. The gradient fills overwrite every pixel.
 * Shapes, clouds, curtains and stripes mix into what is there through blend, with an alpha taken
 * from a signed distance, so draw order decides what lies on top. grain and vignette adjust pixels
 * directly, and noise and wave are shaping functions for callers.
 */
#include "tools/sample-wallpapers/Canvas.h"

#include "tools/sample-wallpapers/Random.h"

#include <algorithm>
#include <cmath>

namespace samplewallpapers {

namespace {

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// A Hermite ease from 0 to 1 between the edges. For v halfway between them it gives 0.5, and at a
// quarter of the way it gives 0.15625.
float smoothstep(float edge0, float edge1, float v)
{
    float t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

Rgb mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Expects stops sorted by position. Before the first stop it returns the first colour, and past
// the last it returns the last. Two stops at one position have a zero span, so the later colour
// wins and the boundary is a hard edge. With red at 0 and blue at 1, t = 0.25 gives a colour a
// quarter of the way to blue.
Rgb colorAt(const std::vector<ColorStop>& stops, float t)
{
    if (stops.empty()) {
        return {};
    }
    if (t <= stops.front().position) {
        return stops.front().color;
    }
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].position) {
            float span = stops[i].position - stops[i - 1].position;
            float local = span > 0 ? (t - stops[i - 1].position) / span : 1;
            return mix(stops[i - 1].color, stops[i].color, local);
        }
    }
    return stops.back().color;
}

// The gradient's colours at 1024 even steps of t in [0, 1]: far finer than 8-bit output can show,
// and it spares a stop search per pixel.
class GradientTable {
public:
    explicit GradientTable(const std::vector<ColorStop>& stops)
    {
        for (int i = 0; i < size; ++i) {
            colors_[i] = colorAt(stops, static_cast<float>(i) / (size - 1));
        }
    }
    // t is clamped and rounded to the nearest entry, so t = 0.5 reads index 512 (0.5 * 1023 + 0.5)
    // and any t beyond 1 reads the last colour.
    Rgb at(float t) const { return colors_[static_cast<int>(clamp01(t) * (size - 1) + 0.5f)]; }

private:
    static constexpr int size = 1024;
    Rgb colors_[size];
};

// The line through a and b as a unit normal and offset, oriented so that `inside` is on the
// positive side: distance(p) = nx * p.x + ny * p.y + offset.
struct Edge {
    float nx = 0;
    float ny = 0;
    // With a zero normal and offset -1, a degenerate edge (a equal to b) reports -1 everywhere. In
    // fillTriangle that makes the coverage clamp01(-0.5) = 0, so nothing is drawn.
    float offset = -1;

    Edge(Point2 a, Point2 b, Point2 inside)
    {
        // (a.y - b.y, b.x - a.x) is b - a turned by a right angle, so it is perpendicular to the
        // line.
        float x = a.y - b.y;
        float y = b.x - a.x;
        float length = std::sqrt(x * x + y * y);
        if (length == 0) {
            return;
        }
        nx = x / length;
        ny = y / length;
        offset = -(nx * a.x + ny * a.y);
        // Flipping toward `inside` makes the winding order of a triangle's corners irrelevant.
        if (nx * inside.x + ny * inside.y + offset < 0) {
            nx = -nx;
            ny = -ny;
            offset = -offset;
        }
    }
    float distance(float x, float y) const { return nx * x + ny * y + offset; }
};

// Lattice value noise: the hashes at the four corners of the cell around (x, y) are mixed
// bilinearly with smoothstep weights. Neighbouring cells share corners, so the result is
// continuous across cell borders.
float valueNoise(float x, float y, std::uint64_t seed)
{
    float fx = std::floor(x);
    float fy = std::floor(y);
    auto ix = static_cast<std::int64_t>(fx);
    auto iy = static_cast<std::int64_t>(fy);
    float tx = smoothstep(0, 1, x - fx);
    float ty = smoothstep(0, 1, y - fy);
    float top =
        Random::hash(seed, ix, iy) + (Random::hash(seed, ix + 1, iy) - Random::hash(seed, ix, iy)) * tx;
    float bottom = Random::hash(seed, ix, iy + 1) +
                   (Random::hash(seed, ix + 1, iy + 1) - Random::hash(seed, ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

} // namespace

// 0xRRGGBB split into channels of 0 to 1, so 0xff8000 gives (1, about 0.502, 0).
Rgb Rgb::hex(std::uint32_t value)
{
    return {static_cast<float>((value >> 16) & 0xff) / 255.0f,
            static_cast<float>((value >> 8) & 0xff) / 255.0f, static_cast<float>(value & 0xff) / 255.0f};
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 3, 0.0f)
{
}

Rgb Canvas::pixel(int x, int y) const
{
    // There is no bounds check, so callers must keep 0 <= x < width and 0 <= y < height.
    const float* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 3];
    return {p[0], p[1], p[2]};
}

// Moves the pixel toward the colour by alpha: 1 replaces it, 0.5 lands halfway, and zero or less
// leaves it untouched.
void Canvas::blend(int x, int y, Rgb color, float alpha)
{
    if (alpha <= 0) {
        return;
    }
    float* p = at(x, y);
    p[0] += (color.r - p[0]) * alpha;
    p[1] += (color.g - p[1]) * alpha;
    p[2] += (color.b - p[2]) * alpha;
}

void Canvas::fillLinearGradient(Point2 from, Point2 to, const std::vector<ColorStop>& stops)
{
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    float lengthSquared = dx * dx + dy * dy;
    GradientTable table(stops);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // t is the pixel centre projected onto from→to, 0 at from and 1 at to, and the table
            // clamps anything beyond. When from equals to, every pixel gets the first colour.
            float t =
                lengthSquared > 0 ? ((x + 0.5f - from.x) * dx + (y + 0.5f - from.y) * dy) / lengthSquared : 0;
            Rgb c = table.at(t);
            float* p = at(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
}

void Canvas::fillRadialGradient(Point2 center, float radius, const std::vector<ColorStop>& stops)
{
    GradientTable table(stops);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float dx = x + 0.5f - center.x;
            float dy = y + 0.5f - center.y;
            // The distance is measured in radii, so t reaches 1 on the circle and every pixel
            // outside it takes the last colour.
            Rgb c = table.at(std::sqrt(dx * dx + dy * dy) / radius);
            float* p = at(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
}

void Canvas::glow(Point2 center, float radius, Rgb color, float strength)
{
    // Only the square around the circle, clipped to the canvas, is visited.
    int x0 = std::max(0, static_cast<int>(center.x - radius));
    int x1 = std::min(width_, static_cast<int>(center.x + radius) + 1);
    int y0 = std::max(0, static_cast<int>(center.y - radius));
    int y1 = std::min(height_, static_cast<int>(center.y + radius) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float dx = x + 0.5f - center.x;
            float dy = y + 0.5f - center.y;
            // Falls linearly from 1 at the centre to 0 at the radius. It is squared before
            // blending, so the glow fades softly and a pixel at half the radius gets a quarter of
            // the strength.
            float falloff = 1 - std::sqrt(dx * dx + dy * dy) / radius;
            if (falloff > 0) {
                blend(x, y, color, strength * falloff * falloff);
            }
        }
    }
}

void Canvas::fillCircle(Point2 center, float radius, Rgb color, float alpha)
{
    // The extra pixel makes the box cover the antialiased rim.
    float outer = radius + 1;
    int x0 = std::max(0, static_cast<int>(center.x - outer));
    int x1 = std::min(width_, static_cast<int>(center.x + outer) + 1);
    int y0 = std::max(0, static_cast<int>(center.y - outer));
    int y1 = std::min(height_, static_cast<int>(center.y + outer) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float dx = x + 0.5f - center.x;
            float dy = y + 0.5f - center.y;
            // Coverage is radius minus distance plus 0.5: full half a pixel inside, 0.5 with the
            // centre on the circle, and none half a pixel outside.
            blend(x, y, color, alpha * clamp01(radius - std::sqrt(dx * dx + dy * dy) + 0.5f));
        }
    }
}

void Canvas::strokeRing(Point2 center, float radius, float thickness, Rgb color, float alpha)
{
    // Per row only the one or two spans of the annulus are visited, so wide thin rings stay cheap.
    float outer = radius + thickness / 2 + 1;
    // inner is shrunk by one pixel for the antialiased band and never goes below 0.
    float inner = std::max(0.0f, radius - thickness / 2 - 1);
    int y0 = std::max(0, static_cast<int>(center.y - outer));
    int y1 = std::min(height_, static_cast<int>(center.y + outer) + 1);
    auto paintSpan = [&](int y, float from, float to) {
        int x0 = std::max(0, static_cast<int>(std::floor(from)));
        int x1 = std::min(width_, static_cast<int>(std::ceil(to)) + 1);
        float dy = y + 0.5f - center.y;
        for (int x = x0; x < x1; ++x) {
            float dx = x + 0.5f - center.x;
            float distance = std::abs(std::sqrt(dx * dx + dy * dy) - radius);
            // distance is measured from the ring's centre line. Coverage is full within
            // thickness/2 - 0.5 and ramps to zero one pixel further out.
            blend(x, y, color, alpha * clamp01(thickness / 2 - distance + 0.5f));
        }
    };
    for (int y = y0; y < y1; ++y) {
        float dy = std::abs(y + 0.5f - center.y);
        if (dy > outer) {
            continue;
        }
        // Half the chord of the outer circle on this row, plus one pixel of margin.
        float outerReach = std::sqrt(outer * outer - dy * dy) + 1;
        // A row beyond the inner circle's reach crosses no hole and gets one span; the other rows
        // get one span on each side of the hole.
        if (dy >= inner) {
            paintSpan(y, center.x - outerReach, center.x + outerReach);
            continue;
        }
        float innerReach = std::max(0.0f, std::sqrt(inner * inner - dy * dy) - 1);
        paintSpan(y, center.x - outerReach, center.x - innerReach);
        paintSpan(y, center.x + innerReach, center.x + outerReach);
    }
}

void Canvas::fillTriangle(Point2 a, Point2 b, Point2 c, Rgb color, float alpha)
{
    // The box is padded by a pixel on every side so that the antialiased edges are covered.
    int x0 = std::max(0, static_cast<int>(std::min({a.x, b.x, c.x})) - 1);
    int x1 = std::min(width_, static_cast<int>(std::max({a.x, b.x, c.x})) + 2);
    int y0 = std::max(0, static_cast<int>(std::min({a.y, b.y, c.y})) - 1);
    int y1 = std::min(height_, static_cast<int>(std::max({a.y, b.y, c.y})) + 2);
    Edge ab(a, b, c);
    Edge bc(b, c, a);
    Edge ca(c, a, b);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float px = x + 0.5f;
            float py = y + 0.5f;
            // Each distance is positive inside its edge, so the minimum is the depth inside the
            // triangle. A pixel centre half a pixel inside gets full coverage, and one on an edge
            // gets 0.5.
            float inside = std::min({ab.distance(px, py), bc.distance(px, py), ca.distance(px, py)});
            blend(x, y, color, alpha * clamp01(inside + 0.5f));
        }
    }
}

void Canvas::strokeLine(Point2 from, Point2 to, float thickness, Rgb color, float alpha)
{
    float reach = thickness / 2 + 1;
    int x0 = std::max(0, static_cast<int>(std::min(from.x, to.x) - reach));
    int x1 = std::min(width_, static_cast<int>(std::max(from.x, to.x) + reach) + 1);
    int y0 = std::max(0, static_cast<int>(std::min(from.y, to.y) - reach));
    int y1 = std::min(height_, static_cast<int>(std::max(from.y, to.y) + reach) + 1);
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    float lengthSquared = dx * dx + dy * dy;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float px = x + 0.5f - from.x;
            float py = y + 0.5f - from.y;
            // Clamping the projection to the segment makes the nearest point an end whenever the
            // pixel lies beyond one. That gives round caps, and a zero-length line draws a dot.
            float t = lengthSquared > 0 ? clamp01((px * dx + py * dy) / lengthSquared) : 0;
            float ex = px - t * dx;
            float ey = py - t * dy;
            // Coverage follows the distance to the segment, so the stroke is a capsule of the
            // given thickness.
            blend(x, y, color, alpha * clamp01(thickness / 2 - std::sqrt(ex * ex + ey * ey) + 0.5f));
        }
    }
}

// For each column, edge gives the boundary height at its centre. Pixels below it are shaded from
// top at the boundary to bottom at the last row. With e = 10.3, row 10 gets coverage 0.7 and every
// later row gets full coverage.
void Canvas::fillBelow(const std::function<float(float)>& edge, Rgb top, Rgb bottom, float alpha)
{
    for (int x = 0; x < width_; ++x) {
        float e = edge(x + 0.5f);
        int first = std::max(0, static_cast<int>(std::floor(e)));
        // The depth is at least 1, so the division stays finite when the boundary is at or below
        // the bottom.
        float depth = std::max(1.0f, static_cast<float>(height_) - e);
        for (int y = first; y < height_; ++y) {
            Rgb c = mix(top, bottom, clamp01((y - e) / depth));
            blend(x, y, c, alpha * clamp01(static_cast<float>(y) + 1 - e));
        }
    }
}

void Canvas::fillStripes(Point2 direction, float period, const std::vector<Rgb>& colors, float alpha)
{
    if (colors.empty() || period <= 0) {
        return;
    }
    float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    float ux = direction.x / length;
    float uy = direction.y / length;
    auto count = static_cast<std::int64_t>(colors.size());
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // s counts periods along the unit direction, so each band is period pixels wide.
            float s = ((x + 0.5f) * ux + (y + 0.5f) * uy) / period;
            float band = std::floor(s);
            // The double modulo maps negative bands into range: with 3 colours, band -1 uses
            // colour 2.
            auto index = ((static_cast<std::int64_t>(band) % count) + count) % count;
            auto previous = (index + count - 1) % count;
            // (s - band) * period is the number of pixels into the band. Only the first pixel
            // blends from the previous colour, giving a one-pixel antialiased seam, so half a
            // pixel in is halfway between the two.
            Rgb c = mix(colors[previous], colors[index], clamp01((s - band) * period));
            blend(x, y, c, alpha);
        }
    }
}

void Canvas::clouds(float scale, int octaves, std::uint64_t seed, float threshold, Rgb color, float alpha,
                    float fadeTop, float fadeBottom)
{
    // The noise is sampled every few pixels and interpolated: its finest octave is still several
    // samples wide, and the pass becomes cheap enough to draw at test time.
    constexpr int step = 4;
    // The two extra columns and rows ensure that column + 1 and row + 1 below stay inside the
    // field for every pixel.
    int columns = width_ / step + 2;
    int rows = height_ / step + 2;
    std::vector<float> field(static_cast<std::size_t>(columns) * rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            field[static_cast<std::size_t>(row) * columns + column] =
                noise(column * step / scale, row * step / scale, octaves, seed);
        }
    }
    // The fade band is 10% of the height. The mask rises over the band ending at fadeTop and falls
    // over the band starting at fadeBottom.
    float fade = 0.1f * height_;
    for (int y = 0; y < height_; ++y) {
        float vertical =
            smoothstep(fadeTop - fade, fadeTop, y) * (1 - smoothstep(fadeBottom, fadeBottom + fade, y));
        if (vertical <= 0) {
            continue;
        }
        // Each pixel mixes the four surrounding samples bilinearly by its offset within the step.
        int row = y / step;
        float ty = static_cast<float>(y % step) / step;
        const float* upper = &field[static_cast<std::size_t>(row) * columns];
        const float* lower = upper + columns;
        for (int x = 0; x < width_; ++x) {
            int column = x / step;
            float tx = static_cast<float>(x % step) / step;
            float top = upper[column] + (upper[column + 1] - upper[column]) * tx;
            float bottom = lower[column] + (lower[column + 1] - lower[column]) * tx;
            float n = top + (bottom - top) * ty;
            // Noise at or below threshold adds nothing, and the cover eases in above it.
            blend(x, y, color, alpha * vertical * smoothstep(threshold, 1, n));
        }
    }
}

void Canvas::curtains(float scale, std::uint64_t seed, float peakY, float reach, Rgb color, float alpha)
{
    std::vector<float> brightness(width_);
    for (int x = 0; x < width_; ++x) {
        // broad picks which columns are lit. fine, at one twentieth of the scale with another
        // seed, streaks them.
        float broad = smoothstep(0.4f, 0.8f, noise(x / scale, 0.5f, 3, seed));
        float fine = 0.6f + 0.4f * noise(x / (scale * 0.05f), 0.5f, 1, seed + 1);
        brightness[x] = broad * fine;
    }
    for (int y = 0; y < height_; ++y) {
        // The lower hem is sharp and the light thins out upwards, as real curtains of light do.
        float offset = (y - peakY) / reach;
        // Below the peak the profile reaches 0 at a quarter of reach, and above it only at reach.
        // With reach 100, y = peakY + 25 gives 0, while y = peakY - 50 gives 0.75.
        float profile = offset > 0 ? clamp01(1 - offset * offset * 16) : clamp01(1 - offset * offset);
        if (profile <= 0) {
            continue;
        }
        for (int x = 0; x < width_; ++x) {
            blend(x, y, color, alpha * profile * brightness[x]);
        }
    }
}

void Canvas::grain(float amount, std::uint64_t seed)
{
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Subtracting 0.5 centres the hash. The same offset goes to every channel, so the
            // grain changes brightness and not hue, and the values may leave 0 to 1 until toRgb8
            // clamps them.
            float offset = (Random::hash(seed, x, y) - 0.5f) * amount;
            float* p = at(x, y);
            p[0] += offset;
            p[1] += offset;
            p[2] += offset;
        }
    }
}

void Canvas::vignette(float strength)
{
    float cx = width_ / 2.0f;
    float cy = height_ / 2.0f;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Offsets are scaled so the canvas edges sit at ±1. The factor falls to 1 - strength
            // at the corners (squared sum 2) and to 1 - strength/2 at the middle of each side, and
            // stays 1 at the centre.
            float dx = (x + 0.5f - cx) / cx;
            float dy = (y + 0.5f - cy) / cy;
            float factor = 1 - strength * clamp01((dx * dx + dy * dy) / 2);
            float* p = at(x, y);
            p[0] *= factor;
            p[1] *= factor;
            p[2] *= factor;
        }
    }
}

std::vector<unsigned char> Canvas::toRgb8() const
{
    std::vector<unsigned char> bytes(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        // Clamp, then round to nearest: 0.5 becomes 128 because 127.5 + 0.5 truncates to 128.
        bytes[i] = static_cast<unsigned char>(clamp01(pixels_[i]) * 255.0f + 0.5f);
    }
    return bytes;
}

// Fractal sum in which each octave doubles the frequency, halves the weight and shifts the seed.
// Dividing by the total weight keeps the result in the range of a single octave, and zero octaves
// give 0.
float Canvas::noise(float x, float y, int octaves, std::uint64_t seed)
{
    float sum = 0;
    float amplitude = 1;
    float total = 0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += amplitude * valueNoise(x, y, seed + static_cast<std::uint64_t>(octave) * 7919);
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
    }
    return total > 0 ? sum / total : 0;
}

float Canvas::wave(float t)
{
    // Period 1: a parabola rises from 0 to 1 at t = 0.25 and back to 0 at 0.5, then mirrors below
    // zero, reaching -1 at 0.75.
    float f = t - std::floor(t);
    float u = f < 0.5f ? f * 2 : (f - 0.5f) * 2;
    float hump = 4 * u * (1 - u);
    return f < 0.5f ? hump : -hump;
}

} // namespace samplewallpapers
