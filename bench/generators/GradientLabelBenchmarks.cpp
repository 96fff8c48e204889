#include "bench/graphics/MemoryFloor.h"
#include "generators/GradientLabel.h"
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
    auto label = GradientLabel::create({0, 0, 390, 200});
    label->setText("Make it a good day");
    label->setFont(graphics::Font("Avenir-Heavy", 40));
    label->setTextAlignment(graphics::TextAlignment::center);
    label->setNumberOfLines(0);
    label->setGradientFrom(graphics::Color::fromHex(0xff5f6d));
    label->setGradientTo(graphics::Color::fromHex(0xffc371));
    auto target = graphics::Bitmap::create(1170, 600).value();
    auto context = graphics::GraphicsContext::create(target, 3);
    benchsupport::runAgainstMemcpy(state, std::size_t(target->stride()) * target->height(),
                                   [&] { ui::ViewRenderer::render(*label, context); });
}
BENCHMARK(BM_GradientLabelFullWidth)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
