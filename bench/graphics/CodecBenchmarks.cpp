#include "bench/support/MemoryFloor.h"
#include "bench/support/PhotoLikePicture.h"
#include "bench/support/RunLength.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/graphics/TextLayout.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <turbojpeg.h>

using namespace graphics;

namespace {

constexpr int screenWidth = 1170;
constexpr int screenHeight = 2532;
constexpr std::size_t screenBytes = std::size_t(screenWidth) * screenHeight * 4;

std::shared_ptr<const Image> photoLikeImage()
{
    return benchsupport::photoLikeImage(screenWidth, screenHeight, 3);
}

const std::vector<std::uint8_t>& photoJpeg()
{
    static const std::vector<std::uint8_t> bytes = benchsupport::photoLikeJpeg(screenWidth, screenHeight);
    return bytes;
}

// What a program that only wants the pixels does with libjpeg-turbo: header, buffer, decode, at
// `factor` of the picture's size.
void decodeWithTurboAlone(const std::vector<std::uint8_t>& jpeg, tjscalingfactor factor = {1, 1})
{
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace);
    const int scaledWidth = TJSCALED(width, factor);
    const int scaledHeight = TJSCALED(height, factor);
    auto* pixels = static_cast<unsigned char*>(std::malloc(std::size_t(scaledWidth) * scaledHeight * 4));
    if (tjDecompress2(handle, jpeg.data(), jpeg.size(), pixels, scaledWidth, scaledWidth * 4, scaledHeight,
                      TJPF_BGRA, 0) != 0) {
        throw std::runtime_error(tjGetErrorStr2(handle));
    }
    benchmark::DoNotOptimize(pixels);
    std::free(pixels);
    tjDestroy(handle);
}

// A decode that failed would time nothing: the run stops instead.
void keep(const foundation::Result<std::shared_ptr<const Image>>& image)
{
    if (!image) {
        throw std::runtime_error(image.error().message);
    }
    benchmark::DoNotOptimize(image->get());
}

void BM_DecodeJpegPhoto(benchmark::State& state)
{
    const auto& jpeg = photoJpeg();
    std::vector<double> turbo;
    std::vector<double> ours;
    benchsupport::MemcpyFloor floor(screenBytes);
    for (auto _ : state) {
        floor.measure();
        turbo.push_back(benchsupport::timeOnce([&] { decodeWithTurboAlone(jpeg); }));
        const double seconds = benchsupport::timeOnce([&] { keep(decodeJPEG(jpeg, 3)); });
        ours.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    const double median = benchsupport::median(ours);
    state.counters["ms"] = median * 1e3;
    state.counters["turbo_alone_ms"] = benchsupport::median(turbo) * 1e3;
    state.counters["x_turbo_alone"] = median / benchsupport::median(turbo); // target: at most 1.05
    state.counters["x_memcpy"] = median / floor.seconds();
}
BENCHMARK(BM_DecodeJpegPhoto)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(2.0));

// A gallery page of an 8192 x 8192 photo shown on the phone's 1170 x 2532 screen: decoded for the part
// it shows (target: at most 1.5 times libjpeg-turbo's scaled decode of the same bytes alone, at the 3/8
// that the page needs).
void BM_ShowLargeJpegPage(benchmark::State& state)
{
    static const auto jpeg = benchsupport::photoLikeJpeg(8192, 8192);
    std::vector<double> turbo;
    std::vector<double> ours;
    for (auto _ : state) {
        // The eighth that the page uses.
        turbo.push_back(benchsupport::timeOnce([&] { decodeWithTurboAlone(jpeg, {3, 8}); }));
        // The page owns its downloaded bytes; copying them is not part of showing it.
        auto bytes = jpeg;
        const double seconds = benchsupport::timeOnce([&] {
            keep(Image::decodeToFill(std::move(bytes), {screenWidth, screenHeight}));
        });
        ours.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    const double median = benchsupport::median(ours);
    state.counters["ms"] = median * 1e3;
    state.counters["turbo_scaled_alone_ms"] = benchsupport::median(turbo) * 1e3;
    state.counters["x_turbo_scaled_alone"] = median / benchsupport::median(turbo);
    state.counters["file_MB"] = double(jpeg.size()) / 1e6;
}
BENCHMARK(BM_ShowLargeJpegPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(2.0));

// A full-screen canvas like the text generator's: a flat background and a few lines of large text.
std::shared_ptr<const Image> generatorScreen()
{
    beginImageContext({390, 844}, false, 3);
    auto context = currentContext();
    context->setFillColor(Color::fromHex(0x1d1f2b));
    context->fillRect({0, 0, 390, 844});
    TextStyle style;
    style.font = Font("Avenir-Heavy", 44);
    style.color = Color::fromHex(0xf2c14e);
    style.alignment = TextAlignment::center;
    style.numberOfLines = 0;
    style.lineBreakMode = LineBreakMode::byWordWrapping;
    TextLayout("Make it a good day", style).draw(*context, {20, 300, 350, 200});
    auto image = imageFromCurrentContext();
    endImageContext();
    return image;
}

void BM_EncodePngScreen(benchmark::State& state)
{
    const auto screen = generatorScreen();
    std::size_t size = 0;
    benchsupport::runAgainstMemcpy(state, screenBytes, [&] {
        auto encoded = encodePNG(*screen);
        size = encoded->size();
        benchmark::DoNotOptimize(encoded->data());
    });
    state.counters["kB"] = double(size) / 1024;
}
BENCHMARK(BM_EncodePngScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(2.0));

void BM_EncodePngPhoto(benchmark::State& state)
{
    const auto photo = photoLikeImage();
    benchsupport::runAgainstMemcpy(state, screenBytes, [&] {
        auto encoded = encodePNG(*photo);
        benchmark::DoNotOptimize(encoded->data());
    });
}
BENCHMARK(BM_EncodePngPhoto)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(2.0));

} // namespace
