/*
 * Times gradientTinted on a screen-sized logo built once before timing starts, and reports it
 * beside a memcpy of the logo's bitmap bytes through runAgainstMemcpy; the timed lambda holds just
 * the tint and its DoNotOptimize.
 */
#include "bench/support/MemoryFloor.h"
#include "bench/support/RunLength.h"
#include "generators/ImageGradientTint.h"

#include <benchmark/benchmark.h>
#include <cmath>

using namespace graphics;

namespace {

// A logo filling most of a full screen: a disc with soft edges and a ring, transparent around them.
std::shared_ptr<const Image> screenSizedLogo()
{
    const int width = 1170;
    const int height = 2532;
    auto bitmap = Bitmap::create(width, height, Bitmap::Fill::uninitialized).value();
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x - width / 2.0, y - height / 2.0);
            // Disc coverage is 1 out to radius 499 and 0 from 500, with a one-pixel ramp: d =
            // 499.5 gives 0.5.
            const double disc = std::clamp(500 - d, 0.0, 1.0);
            const double ring = std::clamp(40 - std::abs(d - 560), 0.0, 1.0);
            const auto a = std::uint32_t(std::lround(std::max(disc, ring) * 255));
            // Channels from the top byte down are a, a, a/2, a/3; a = 255 gives 255, 255, 127, 85,
            // so no colour channel exceeds alpha.
            row[x] = a << 24 | a << 16 | (a / 2) << 8 | (a / 3);
        }
    }
    return Image::withBitmap(bitmap, 3);
}

void BM_GradientTintFullScreen(benchmark::State& state)
{
    const auto logo = screenSizedLogo();
    const std::vector<Color> colors{Color::whiteColor(), Color::darkGrayColor()};
    benchsupport::runAgainstMemcpy(state, std::size_t(logo->bitmap()->stride()) * logo->pixelHeight(), [&] {
        auto tinted = gradientTinted(*logo, colors);
        benchmark::DoNotOptimize(tinted.get());
    });
}
// Target: at most 1.5 x the memcpy.
BENCHMARK(BM_GradientTintFullScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(2.0));

} // namespace
