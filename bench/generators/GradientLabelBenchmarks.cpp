#include "bench/generators/SampleGradientLabel.h"
#include "bench/support/MemoryFloor.h"
#include "bench/support/RunLength.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/MainScreen.h"
#include "platform/ui/ViewRenderer.h"

#include <benchmark/benchmark.h>

namespace {

// The text generator's label: full width, a few lines of large text, drawn by the display pass into
// the screen's context at scale 3. The target is at most 1 ms.
void BM_GradientLabelFullWidth(benchmark::State& state)
{
    graphics::setMainScreenScale(3);
    auto label = benchsupport::sampleGradientLabel({0, 0, 390, 200});
    auto target = graphics::Bitmap::create(1170, 600).value();
    auto context = graphics::GraphicsContext::create(target, 3);
    benchsupport::runAgainstMemcpy(state, std::size_t(target->stride()) * target->height(),
                                   [&] { ui::ViewRenderer::render(*label, context); });
}
BENCHMARK(BM_GradientLabelFullWidth)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(2.0));

} // namespace
