/*
 * Times a vertical gradient drawn through a soft disc mask onto a full-screen bitmap, once for
 * each set in allInstructionSets, each beside a memcpy of the bitmap's bytes.
 * InstructionSetUnderTest limits the pixel loops for one run and puts the earlier limit back when
 * it goes out of scope. The fresh-screen case makes a new context each iteration on an
 * uninitialized bitmap and checks the fast-path count. The over-screen case reuses one context
 * over opaque black pixels.
 */
#include "bench/support/MemoryFloor.h"
#include "bench/support/RunLength.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/InstructionSet.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <stdexcept>
#include <string>

using namespace graphics;

namespace {

constexpr int screenWidth = 1170;
constexpr int screenHeight = 2532;
constexpr double screenScale = 3;

// Soft-edged disc filling most of the screen, transparent around it: coverage of every kind.
std::shared_ptr<const Image> screenMask()
{
    auto bitmap = Bitmap::create(screenWidth, screenHeight, Bitmap::Fill::uninitialized).value();
    for (int y = 0; y < screenHeight; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < screenWidth; ++x) {
            const double d = std::hypot(x - screenWidth / 2.0, y - screenHeight / 2.0);
            // Alpha ramps over 20 pixels, full to radius 500 and zero from 520: d = 510 gives (520
            // - 510) / 20 = 0.5, so a = lround(127.5) = 128. All four channels equal a.
            const auto a = std::uint32_t(std::lround(std::clamp((520 - d) / 20, 0.0, 1.0) * 255));
            row[x] = a << 24 | a << 16 | a << 8 | a;
        }
    }
    return Image::withBitmap(bitmap, screenScale);
}

// A vertical gradient through the mask, upright on a y-up flip as the tint draws it.
void drawGradient(GraphicsContext& context, const Image& mask)
{
    static const auto gradient = Gradient::create({Color::fromHex(0xff5f6d), Color::fromHex(0xffc371)});
    const double w = screenWidth / screenScale;
    const double h = screenHeight / screenScale;
    GraphicsContext::SavedState saved(context);
    // Translating by h and then flipping y puts point (0, 0) on the bottom edge and (0, h) on the
    // top, so mask and gradient are laid out y-up.
    context.translate(0, h);
    context.scale(1, -1);
    context.clipToMask({0, 0, w, h}, mask);
    context.drawLinearGradient(*gradient, {0, 0}, {0, h}, gradientDrawsAfterEndLocation);
}

// Limits the pixel loops to the benchmark's instruction set while it runs, or skips the benchmark where
// the CPU lacks that set.
class InstructionSetUnderTest {
public:
    // previous_ is read before the body changes anything, so the destructor can put back whatever
    // limit was in force.
    explicit InstructionSetUnderTest(benchmark::State& state) : previous_(highestInstructionSet())
    {
        const auto set = InstructionSet(state.range(0));
        state.SetLabel(std::string(instructionSetName(set)));
        supported_ = cpuSupports(set);
        // An unsupported set is never installed; the limit stays as it was, and the destructor
        // writes back the same value.
        if (supported_) {
            setHighestInstructionSet(set);
        } else {
            state.SkipWithError("this CPU lacks that instruction set");
        }
    }
    ~InstructionSetUnderTest() { setHighestInstructionSet(previous_); }
    InstructionSetUnderTest(const InstructionSetUnderTest&) = delete;
    InstructionSetUnderTest& operator=(const InstructionSetUnderTest&) = delete;

    bool supported() const { return supported_; }

private:
    InstructionSet previous_;
    bool supported_ = false;
};

// A fresh full-screen bitmap written whole: the row loop replaces what the memory held.
void BM_MaskedGradientFreshScreen(benchmark::State& state)
{
    const InstructionSetUnderTest path(state);
    if (!path.supported()) {
        return;
    }
    const auto mask = screenMask();
    auto target = Bitmap::create(screenWidth, screenHeight, Bitmap::Fill::uninitialized).value();
    benchsupport::runAgainstMemcpy(state, std::size_t(target->stride()) * screenHeight, [&] {
        // A new context each iteration means fastPathDraws counts only this iteration's draw; any
        // count other than one throws and stops the run.
        auto context = GraphicsContext::create(target, screenScale, true);
        drawGradient(*context, *mask);
        if (context->fastPathDraws() != 1) {
            throw std::logic_error("the gradient missed the fast path");
        }
    });
}

// Over a screen that already holds a picture: the row loop blends.
void BM_MaskedGradientOverScreen(benchmark::State& state)
{
    const InstructionSetUnderTest path(state);
    if (!path.supported()) {
        return;
    }
    const auto mask = screenMask();
    // Opaque black pixels give the gradient existing content to blend over. The context is made
    // once, outside the timed lambda.
    auto target = Bitmap::create(screenWidth, screenHeight, Bitmap::Fill::opaqueBlack).value();
    auto context = GraphicsContext::create(target, screenScale);
    benchsupport::runAgainstMemcpy(state, std::size_t(target->stride()) * screenHeight,
                                   [&] { drawGradient(*context, *mask); });
}

void eachInstructionSet(benchmark::internal::Benchmark* benchmark)
{
    // Each set becomes one benchmark argument, and state.range(0) in InstructionSetUnderTest turns
    // it back into the set.
    for (InstructionSet set : allInstructionSets) {
        benchmark->Arg(int(set));
    }
}

BENCHMARK(BM_MaskedGradientFreshScreen)
    ->Apply(eachInstructionSet)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(1.0));
BENCHMARK(BM_MaskedGradientOverScreen)
    ->Apply(eachInstructionSet)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(1.0));

} // namespace
