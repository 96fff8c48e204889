#include "bench/generators/SampleGradientLabel.h"
#include "bench/support/MemoryFloor.h"
#include "bench/support/RunLength.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/MainScreen.h"
#include "platform/graphics/PngCodec.h"

#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

// What saving the text generator's canvas costs: a full screen (390 x 844 points at scale 3) with a
// background and the gradient label, drawn into an image context and encoded as PNG. Target: 40 ms.
void BM_TextGeneratorCanvasToPng(benchmark::State& state)
{
    graphics::setMainScreenScale(3);
    auto canvas = ui::View::create({0, 0, 390, 844});
    canvas->setBackgroundColor(graphics::Color::fromHex(0x1d1f2b));
    auto label = benchsupport::sampleGradientLabel({0, 322, 390, 200});
    canvas->addSubview(label);
    benchsupport::runAgainstMemcpy(state, std::size_t(1170) * 2532 * 4, [&] {
        graphics::beginImageContext(canvas->frame().size, false, 0);
        canvas->drawViewHierarchy(canvas->bounds(), true);
        auto image = graphics::imageFromCurrentContext();
        graphics::endImageContext();
        auto png = graphics::encodePNG(*image);
        if (!png) {
            throw std::runtime_error(png.error().message);
        }
        benchmark::DoNotOptimize(png->data());
    });
}
BENCHMARK(BM_TextGeneratorCanvasToPng)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(2.0));

} // namespace
