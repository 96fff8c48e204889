/*
 * Paints twelve procedural wallpapers, each by layering Canvas calls from back to front over a
 * gradient or stripe background; most finish with film grain and several with a vignette. Every
 * random choice comes from the passed Random in a fixed order, so adding, removing or reordering
 * one draw changes everything drawn after it. Noise-shaped edges take their seed from the same
 * generator, so their shape also follows the design's seed.
 */
#include "tools/sample-wallpapers/SampleDesigns.h"

#include <cmath>

namespace samplewallpapers::designs {

namespace {

// Per-channel interpolation: t = 0 gives a, t = 1 gives b, t = 0.5 the midpoint; t is not clamped.
Rgb mixed(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void verticalGradient(Canvas& canvas, const std::vector<ColorStop>& stops)
{
    // The gradient line runs from the top edge straight down to the bottom edge, so stop positions
    // read as fractions of the height.
    canvas.fillLinearGradient({0, 0}, {0, static_cast<float>(canvas.height())}, stops);
}

// Each star makes four draws in order (x, y, radius, alpha); radii above 2.2, the top fifth of the
// 0.6 to 2.6 range, also get a halo eight times the radius.
void stars(Canvas& canvas, Random& random, int count, float maxY)
{
    for (int i = 0; i < count; ++i) {
        Point2 at{random.range(0, static_cast<float>(canvas.width())), random.range(0, maxY)};
        float radius = random.range(0.6f, 2.6f);
        canvas.fillCircle(at, radius, Rgb::hex(0xf4f6ff), random.range(0.35f, 1.0f));
        if (radius > 2.2f) {
            canvas.glow(at, radius * 8, Rgb::hex(0xbcd0ff), 0.25f);
        }
    }
}

} // namespace

void dawnMountains(Canvas& canvas, Random& random)
{
    float w = static_cast<float>(canvas.width());
    float h = static_cast<float>(canvas.height());
    verticalGradient(canvas, {{0.0f, Rgb::hex(0x0b1d3a)},
                              {0.35f, Rgb::hex(0x3b2a6b)},
                              {0.62f, Rgb::hex(0xd9636b)},
                              {0.74f, Rgb::hex(0xf6b26b)}});
    // Only the sun's x varies with the seed, between 35% and 70% of the width; the glow goes down
    // before the disc so the disc sits on top of it.
    Point2 sun{w * random.range(0.35f, 0.7f), h * 0.62f};
    canvas.glow(sun, w * 0.7f, Rgb::hex(0xffd39b), 0.55f);
    canvas.fillCircle(sun, w * 0.09f, Rgb::hex(0xffe9c9), 0.95f);
    const std::uint32_t tops[] = {0x7a4a7e, 0x4b2f5f, 0x241a3b};
    const std::uint32_t bottoms[] = {0x4b2f5f, 0x2a1d44, 0x0f0b1d};
    // Three ridges from far to near: bases at 68%, 76% and 84% of the height, amplitudes 11%, 8.5%
    // and 6%, noise scales 45%, 35% and 25% of the width, each painted over the one behind.
    for (int layer = 0; layer < 3; ++layer) {
        float base = h * (0.68f + 0.08f * layer);
        float amplitude = h * (0.11f - 0.025f * layer);
        float scale = w * (0.45f - 0.1f * layer);
        auto seed = random.next();
        // Noise in [0, 1] lifts the ridge up to amplitude above base, since y grows downward; the
        // fixed second coordinate 0.5 turns the 2-D noise into a 1-D profile.
        canvas.fillBelow([=](float x) { return base - amplitude * Canvas::noise(x / scale, 0.5f, 5, seed); },
                         Rgb::hex(tops[layer]), Rgb::hex(bottoms[layer]), 1.0f);
    }
    canvas.grain(0.03f, random.next());
    canvas.vignette(0.25f);
}

void oceanWaves(Canvas& canvas, Random& random)
{
    float w = static_cast<float>(canvas.width());
    float h = static_cast<float>(canvas.height());
    verticalGradient(canvas, {{0.0f, Rgb::hex(0x2b6c9e)}, {0.38f, Rgb::hex(0xa8e0ef)}});
    canvas.glow({w * 0.5f, h * 0.38f}, w * 0.9f, Rgb::hex(0xfffbe8), 0.5f);
    // Nine bands start at 40% of the height and step 6.8% lower each, so band 8 sits at 94.4%;
    // amplitude grows from 14 to 70 pixels while the period shrinks, and depth runs 0 to 1 to
    // darken nearer water.
    for (int band = 0; band < 9; ++band) {
        float base = h * (0.4f + band * 0.068f);
        float amplitude = 14.0f + 7.0f * band;
        float period = w * (0.95f - 0.06f * band);
        float phase = random.unit();
        float depth = band / 8.0f;
        canvas.fillBelow(
            [=](float x) {
                // A second wave at 0.37 of the period, 0.35 of the amplitude and doubled phase
                // breaks up the regular crest; together the line swings up to 1.35 × amplitude
                // from base.
                return base + amplitude * Canvas::wave(x / period + phase) +
                       amplitude * 0.35f * Canvas::wave(x / (period * 0.37f) + 2 * phase);
            },
            mixed(Rgb::hex(0x6fd3d8), Rgb::hex(0x0d3a66), depth),
            mixed(Rgb::hex(0x1b7fa3), Rgb::hex(0x061a33), depth), 0.92f);
    }
    canvas.grain(0.025f, random.next());
}

void bokeh(Canvas& canvas, Random& random)
{
    float w = static_cast<float>(canvas.width());
    float h = static_cast<float>(canvas.height());
    canvas.fillRadialGradient({w * 0.3f, h * 0.35f}, h * 0.9f,
                              {{0.0f, Rgb::hex(0x5a2371)}, {1.0f, Rgb::hex(0x12061f)}});
    const std::uint32_t palette[] = {0xffb347, 0xff6f91, 0xffe29a, 0x9be7ff, 0xc3a6ff};
    // Centres may lie up to 60 pixels past any edge, so cut-off discs appear at the borders; each
    // disc draws x, y, radius, colour index, then alpha, and gets a faint fill plus a 3-pixel rim
    // in its colour.
    for (int i = 0; i < 70; ++i) {
        Point2 at{random.range(-60, w + 60), random.range(-60, h + 60)};
        float radius = random.range(30, 170);
        Rgb color = Rgb::hex(palette[random.integer(0, 4)]);
        canvas.fillCircle(at, radius, color, random.range(0.06f, 0.3f));
        canvas.strokeRing(at, radius, 3, color, 0.18f);
    }
    canvas.grain(0.03f, random.next());
    canvas.vignette(0.3f);
}

void nightSky(Canvas& canvas, Random& random)
{
    float w = static_cast<float>(canvas.width());
    float h = static_cast<float>(canvas.height());
    verticalGradient(canvas,
                     {{0.0f, Rgb::hex(0x020412)}, {0.55f, Rgb::hex(0x0d1b3d)}, {0.85f, Rgb::hex(0x2a3f6e)}});
    stars(canvas, random, 650, h * 0.85f);
    Point2 moon{w * 0.7f, h * 0.2f};
    canvas.glow(moon, 420, Rgb::hex(0xbfd4ff), 0.35f);
    canvas.fillCircle(moon, 110, Rgb::hex(0xf4f1e6), 1.0f);
    // A crescent: a dark disc of radius 100, offset 45 right and 25 up, almost fully covers the
    // moon of radius 110.
    canvas.fillCircle({moon.x + 45, moon.y - 25}, 100, Rgb::hex(0x08112a), 0.96f);
    auto seed = random.next();
    canvas.fillBelow(
        [=](float x) { return h * 0.8f - h * 0.06f * Canvas::noise(x / (w * 0.4f), 1.5f, 4, seed); },
        Rgb::hex(0x0a1122), Rgb::hex(0x03050b), 1.0f);
    canvas.grain(0.02f, random.next());
}

void aurora(Canvas& canvas, Random& random)
{
    float w = static_cast<float>(canvas.width());
    float h = static_cast<float>(canvas.height());
    verticalGradient(canvas,
                     {{0.0f, Rgb::hex(0x01060f)}, {0.5f, Rgb::hex(0x06203a)}, {0.85f, Rgb::hex(0x0a2f3f)}});
    stars(canvas, random, 260, h * 0.8f);
    // Two curtain layers with their own scale and seed; the second, drawn on top, peaks higher
    // (36% against 47% of the height) and reaches less far.
    canvas.curtains(w * 0.25f, random.next(), h * 0.47f, h * 0.35f, Rgb::hex(0x46f2a4), 0.75f);
    canvas.curtains(w * 0.18f, random.next(), h * 0.36f, h * 0.25f, Rgb::hex(0xb36bff), 0.45f);
    auto seed = random.next();
    // The ground line sits at 86% of the height, lifted by at most 40 pixels.
    canvas.fillBelow([=](float x) { return h * 0.86f - 40 * Canvas::noise(x / (w * 0.3f), 2.5f, 3, seed); },
                     Rgb::hex(0xcfe3f0), Rgb::hex(0x5f7f98), 1.0f);
    canvas.grain(0.02f, random.next());
    canvas.vignette(0.3f);
}

void rings(Canvas& canvas, Random& random)
{
    float w = static_cast<float>(canvas.width());
    float h = static_cast<float>(canvas.height());
    canvas.fillLinearGradient(
        {0, 0}, {w, h}, {{0.0f, Rgb::hex(0xff9a8b)}, {0.5f, Rgb::hex(0xff6a88)}, {1.0f, Rgb::hex(0x7b4397)}});
    Point2 center{w * random.range(0.1f, 0.3f), h * random.range(0.65f, 0.8f)};
    // Thirty-four concentric rings every 70 pixels, 16 wide, alternating colour by the parity of
    // k; the outermost has radius 2380, so rings reach far past the centre.
    for (int k = 1; k <= 34; ++k) {
        canvas.strokeRing(center, 70.0f * k, 16, k % 2 ? Rgb::hex(0xfff3e6) : Rgb::hex(0x3d1a6e), 0.16f);
    }
    canvas.glow(center, w * 0.5f, Rgb::hex(0xffe0c7), 0.4f);
    canvas.grain(0.02f, random.next());
}

void clouds(Canvas& canvas, Random& random)
{
    float h = static_cast<float>(canvas.height());
    verticalGradient(canvas, {{0.0f, Rgb::hex(0x1f5fbf)}, {1.0f, Rgb::hex(0x9ccffc)}});
    // Large patches at scale 420 fade only near the top and bottom 5%; a second layer at scale 160
    // fades above 30% and below 90% of the height.
    canvas.clouds(420, 5, random.next(), 0.48f, Rgb::hex(0xffffff), 0.95f, h * 0.05f, h * 0.95f);
    canvas.clouds(160, 4, random.next(), 0.6f, Rgb::hex(0xe8f1ff), 0.5f, h * 0.3f, h * 0.9f);
    canvas.grain(0.015f, random.next());
}

void pastelGeometry(Canvas& canvas, Random& random)
{
    float w = static_cast<float>(canvas.width());
    float h = static_cast<float>(canvas.height());
    canvas.fillStripes(
        {1, 0.6f}, 150,
        {Rgb::hex(0xf7d6e0), Rgb::hex(0xf2b5d4), Rgb::hex(0xeff7f6), Rgb::hex(0xb2f7ef), Rgb::hex(0x7bdff2)},
        1.0f);
    const std::uint32_t palette[] = {0x355070, 0x6d597a, 0xb56576, 0xe56b6f, 0xeaac8b};
    // Even indices give circles of radius size, odd ones upward triangles 2 × size wide and 1.8 ×
    // size tall; each shape draws its colour index, then position, then size.
    for (int i = 0; i < 16; ++i) {
        Rgb color = Rgb::hex(palette[random.integer(0, 4)]);
        Point2 at{random.range(0, w), random.range(0, h)};
        float size = random.range(60, 220);
        if (i % 2 == 0) {
            canvas.fillCircle(at, size, color, 0.85f);
        } else {
            canvas.fillTriangle({at.x, at.y - size}, {at.x - size, at.y + size * 0.8f},
                                {at.x + size, at.y + size * 0.8f}, color, 0.85f);
        }
    }
    canvas.vignette(0.15f);
}

void dunes(Canvas& canvas, Random& random)
{
    float w = static_cast<float>(canvas.width());
    float h = static_cast<float>(canvas.height());
    verticalGradient(canvas,
                     {{0.0f, Rgb::hex(0xfde2b8)}, {0.3f, Rgb::hex(0xf7a072)}, {0.55f, Rgb::hex(0xe76f51)}});
    Point2 sun{w * 0.3f, h * 0.28f};
    canvas.glow(sun, 520, Rgb::hex(0xfff1cf), 0.5f);
    canvas.fillCircle(sun, 150, Rgb::hex(0xfff4d6), 0.9f);
    for (int dune = 0; dune < 5; ++dune) {
        // Dune bases run from 52% to 90% of the height and amplitudes from 90 to 190 pixels; a
        // period of 1.1 to 1.8 widths leaves less than one full wave across the canvas.
        float base = h * (0.52f + 0.095f * dune);
        float amplitude = 90.0f + 25.0f * dune;
        float period = w * random.range(1.1f, 1.8f);
        float phase = random.unit();
        float depth = dune / 4.0f;
        canvas.fillBelow([=](float x) { return base + amplitude * Canvas::wave(x / period + phase); },
                         mixed(Rgb::hex(0xf6bd60), Rgb::hex(0xc8553d), depth),
                         mixed(Rgb::hex(0xd4814b), Rgb::hex(0x6b2a1f), depth), 1.0f);
    }
    canvas.grain(0.035f, random.next());
}

void goldBadge(Canvas& canvas, Random& random)
{
    float w = static_cast<float>(canvas.width());
    float h = static_cast<float>(canvas.height());
    verticalGradient(canvas, {{0.0f, Rgb::hex(0x141414)}, {1.0f, Rgb::hex(0x262018)}});
    // Diagonal bands 90 wide across direction (1, 1), alternating two colours at alpha 0.22 over
    // the dark gradient.
    canvas.fillStripes({1, 1}, 90, {Rgb::hex(0xd4af37), Rgb::hex(0x141414)}, 0.22f);
    Point2 center{w * 0.5f, h * 0.45f};
    canvas.glow(center, w * 0.6f, Rgb::hex(0xffd86b), 0.45f);
    canvas.fillCircle(center, w * 0.32f, Rgb::hex(0xd4af37), 1.0f);
    canvas.strokeRing(center, w * 0.27f, 14, Rgb::hex(0x141414), 1.0f);
    float arm = w * 0.12f;
    // A right-pointing triangle: its left side at centre.x − 0.7 × arm spans 2 × arm in height,
    // and its tip lies at centre.x + arm.
    canvas.fillTriangle({center.x - arm * 0.7f, center.y - arm}, {center.x - arm * 0.7f, center.y + arm},
                        {center.x + arm, center.y}, Rgb::hex(0x141414), 1.0f);
    // Forty sparkles, each drawing x, y, radius and alpha, all placed in the bottom 30% of the
    // height.
    for (int i = 0; i < 40; ++i) {
        Point2 at{random.range(0, w), random.range(h * 0.7f, h)};
        canvas.fillCircle(at, random.range(2, 6), Rgb::hex(0xffe08a), random.range(0.3f, 0.9f));
    }
    canvas.vignette(0.35f);
}

void forestMist(Canvas& canvas, Random& random)
{
    float w = static_cast<float>(canvas.width());
    float h = static_cast<float>(canvas.height());
    verticalGradient(canvas,
                     {{0.0f, Rgb::hex(0xe3ece6)}, {0.5f, Rgb::hex(0xa9c1b5)}, {1.0f, Rgb::hex(0x3d5a4f)}});
    // Four layers from far to near: the colour darkens, trees grow 30% per layer and each ground
    // line lies 13% of the height lower, so nearer layers cover the farther ones.
    for (int layer = 0; layer < 4; ++layer) {
        Rgb color = mixed(Rgb::hex(0x8aa399), Rgb::hex(0x16261f), layer / 3.0f);
        float ground = h * (0.5f + 0.13f * layer);
        for (int tree = 0; tree < 16; ++tree) {
            float x = random.range(-80, w + 80);
            float width = random.range(70, 150) * (1 + 0.3f * layer);
            float height = random.range(280, 520) * (1 + 0.3f * layer);
            canvas.fillTriangle({x, ground - height}, {x - width, ground}, {x + width, ground}, color, 1.0f);
            // The upper triangle is 0.7 as wide, starts at 40% of the tree's height and reaches
            // 1.25 × height, giving a two-tier crown.
            canvas.fillTriangle({x, ground - height * 1.25f}, {x - width * 0.7f, ground - height * 0.4f},
                                {x + width * 0.7f, ground - height * 0.4f}, color, 1.0f);
        }
        // The flat fill starts two pixels above the tree bases so its soft edge overlaps them; the
        // mist band then spans 8% of the height above this layer's ground, under the next, nearer
        // layer.
        canvas.fillBelow([=](float) { return ground - 2; }, color, color, 1.0f);
        canvas.clouds(300, 4, random.next(), 0.45f, Rgb::hex(0xf2f6f3), 0.45f, ground - h * 0.08f, ground);
    }
    canvas.grain(0.02f, random.next());
}

void neonGrid(Canvas& canvas, Random& random)
{
    float w = static_cast<float>(canvas.width());
    float h = static_cast<float>(canvas.height());
    float horizon = h * 0.55f;
    verticalGradient(canvas,
                     {{0.0f, Rgb::hex(0x0f0221)}, {0.4f, Rgb::hex(0x2d0b4e)}, {0.55f, Rgb::hex(0xff2e88)}});
    stars(canvas, random, 180, horizon * 0.7f);
    // The sun's centre sits 12% of the width above the horizon with radius 30% of the width, so
    // its lower part falls below the horizon and is covered by the ground fill.
    Point2 sun{w * 0.5f, horizon - w * 0.12f};
    canvas.glow(sun, w * 0.7f, Rgb::hex(0xff7ac8), 0.4f);
    canvas.fillCircle(sun, w * 0.3f, Rgb::hex(0xffd319), 1.0f);
    // Seven bars start at the sun's centre and step 4% of the width downward, thickening from 4 to
    // 22 pixels.
    for (int band = 0; band < 7; ++band) {
        float y = sun.y + w * 0.04f * band;
        canvas.strokeLine({0, y}, {w, y}, 4.0f + 3.0f * band, Rgb::hex(0x8a1a6a), 1.0f);
    }
    canvas.fillBelow([=](float) { return horizon; }, Rgb::hex(0x1a0033), Rgb::hex(0x05000c), 1.0f);
    for (int k = 1; k <= 14; ++k) {
        float t = static_cast<float>(k) / 14.0f;
        // t² widens the spacing towards the viewer: for k = 7, t = 0.5 puts the line a quarter of
        // the way down the ground, and k = 14 lands on the bottom edge.
        float y = horizon + (h - horizon) * t * t;
        canvas.strokeLine({0, y}, {w, y}, 2.0f + 4.0f * t, Rgb::hex(0xff2e88), 0.85f);
    }
    for (int k = -10; k <= 10; ++k) {
        // Twenty-one lines start 24 pixels apart at the horizon and spread to 16% of the width
        // apart at the bottom edge, converging towards the centre.
        canvas.strokeLine({w * 0.5f + k * 24.0f, horizon}, {w * 0.5f + k * w * 0.16f, h}, 3,
                          Rgb::hex(0xff2e88), 0.85f);
    }
    canvas.glow({w * 0.5f, horizon}, w * 0.8f, Rgb::hex(0xff2e88), 0.25f);
    canvas.grain(0.02f, random.next());
}

} // namespace samplewallpapers::designs
