#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace samplewallpapers {

struct Rgb {
    float r = 0;
    float g = 0;
    float b = 0;

    static Rgb hex(std::uint32_t value);
};

struct Point2 {
    float x = 0;
    float y = 0;
};

struct ColorStop {
    float position = 0;
    Rgb color;
};

/*
 * A floating-point RGB picture the sample designs paint into, top-left origin, y down, one unit per
 * pixel. Every operation blends over what is there (colour × alpha × coverage), with edges softened
 * over about one pixel so that shapes do not alias. Only arithmetic and square roots are used: the
 * results are then the same wherever the generator runs, which keeps the sample files reproducible.
 */
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb pixel(int x, int y) const;

    // Colours interpolated along the line from `from` to `to`, held constant beyond its ends.
    void fillLinearGradient(Point2 from, Point2 to, const std::vector<ColorStop>& stops);
    // Colours by distance from the centre, reaching the last stop at `radius`.
    void fillRadialGradient(Point2 center, float radius, const std::vector<ColorStop>& stops);
    // A soft light whose strength falls off quadratically to nothing at `radius`.
    void glow(Point2 center, float radius, Rgb color, float strength);
    void fillCircle(Point2 center, float radius, Rgb color, float alpha);
    void strokeRing(Point2 center, float radius, float thickness, Rgb color, float alpha);
    void fillTriangle(Point2 a, Point2 b, Point2 c, Rgb color, float alpha);
    void strokeLine(Point2 from, Point2 to, float thickness, Rgb color, float alpha);
    // Everything below the curve y = edge(x); the colour goes from `top` at the curve to `bottom` at
    // the lower edge of the canvas.
    void fillBelow(const std::function<float(float)>& edge, Rgb top, Rgb bottom, float alpha);
    // Parallel bands `period` wide across the direction (dx, dy), cycling through the colours.
    void fillStripes(Point2 direction, float period, const std::vector<Rgb>& colors, float alpha);
    // Fractal value noise thresholded into soft patches, faded out above `fadeTop` and below
    // `fadeBottom` (in y).
    void clouds(float scale, int octaves, std::uint64_t seed, float threshold, Rgb color, float alpha,
                float fadeTop, float fadeBottom);
    // Vertical curtains of light whose brightness follows noise along x, strongest at `peakY`.
    void curtains(float scale, std::uint64_t seed, float peakY, float reach, Rgb color, float alpha);
    // Film grain: the same small random offset on all three channels of a pixel.
    void grain(float amount, std::uint64_t seed);
    // Darkens towards the corners.
    void vignette(float strength);

    // 8-bit RGB, rows top to bottom, for the encoder.
    std::vector<unsigned char> toRgb8() const;

    // Fractal value noise in [0, 1], smooth between lattice points one unit apart.
    static float noise(float x, float y, int octaves, std::uint64_t seed);
    // A smooth periodic wave in [-1, 1] with period 1, close to a sine.
    static float wave(float t);

private:
    void blend(int x, int y, Rgb color, float alpha);
    float* at(int x, int y) { return &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 3]; }

    int width_;
    int height_;
    std::vector<float> pixels_;
};

} // namespace samplewallpapers
