/*
 * Times TextLayout measuring and drawing six numbered paragraphs at scale 3. Each iteration also
 * times a bare Pango layout that is made, sized and shown on a Cairo ARGB32 surface of the same
 * pixel size. Only TextLayout's time goes to SetIterationTime. After the loop, the medians give
 * ms, pango_ms and their ratio, and the last measured height is reported.
 */
#include "bench/support/MemoryFloor.h"
#include "bench/support/RunLength.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/TextLayout.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <pango/pangocairo.h>
#include <string>
#include <vector>

using namespace graphics;

namespace {

constexpr double width = 350;
constexpr double height = 800;
constexpr double scale = 3;

// Paragraphs apart by blank lines, as in the terms screen.
std::string paragraphs()
{
    std::string text = "Terms of Use\n\nLast updated: 1 December 2026";
    for (int i = 1; i <= 6; ++i) {
        text += "\n\n" + std::to_string(i) +
                ". About these terms\nThese terms apply to the application and to the wallpapers, texts and "
                "images it shows. By using the application you accept them.";
    }
    return text;
}

// A text view's work at scale 3: measure the text within the width, then draw it at that height; timed
// beside the least that can do it, one bare Pango layout made, measured and shown on the same kind of
// surface.
void BM_MeasureAndDrawParagraphs(benchmark::State& state)
{
    const std::string text = paragraphs();
    TextStyle style;
    style.font = Font("Avenir-Medium", 17);
    style.numberOfLines = 0;
    style.lineBreakMode = LineBreakMode::byWordWrapping;

    beginImageContext({width, height}, false, scale);
    auto context = currentContext();
    // Pixel size is points times scale: 350 x 800 at 3 gives 1050 x 2400, the same as the image
    // context begun above.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * scale), int(height * scale));
    cairo_t* cr = cairo_create(surface);
    // Scaling the Cairo context by 3 lets the Pango layout work in the same points as TextLayout.
    cairo_scale(cr, scale, scale);
    const auto font = style.font.description();

    std::vector<double> ours;
    std::vector<double> pango;
    double textHeight = 0;
    for (auto _ : state) {
        pango.push_back(benchsupport::timeOnce([&] {
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_layout_set_text(layout, text.data(), int(text.size()));
            pango_layout_set_font_description(layout, font.get());
            // Pango widths are in Pango units, so 350 points become 350 * PANGO_SCALE.
            pango_layout_set_width(layout, int(width * PANGO_SCALE));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            int w = 0;
            int h = 0;
            // Asking for the size makes Pango lay the text out, matching TextLayout's measure
            // step.
            pango_layout_get_size(layout, &w, &h);
            cairo_move_to(cr, 0, 0);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
            benchmark::DoNotOptimize(h);
        }));
        const double seconds = benchsupport::timeOnce([&] {
            const TextLayout layout(text, style);
            // The measured height, not the full 800, bounds the draw rectangle.
            textHeight = layout.measure(width).height;
            layout.draw(*context, {0, 0, width, textHeight});
        });
        ours.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    // The Cairo objects and the image context are released only after the loop, so making them is
    // never timed.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    endImageContext();

    const double median = benchsupport::median(ours);
    state.counters["ms"] = median * 1e3;
    state.counters["pango_ms"] = benchsupport::median(pango) * 1e3;
    state.counters["x_pango"] = median / benchsupport::median(pango);
    state.counters["text_height"] = textHeight;
}
BENCHMARK(BM_MeasureAndDrawParagraphs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(1.0));

} // namespace
