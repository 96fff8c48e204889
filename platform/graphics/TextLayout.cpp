#include "platform/graphics/TextLayout.h"

#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <pango/pangocairo.h>

namespace graphics {

namespace {

// Unhinted metrics keep a text's size the same at every scale and transform.
void setFontOptions(PangoContext* context)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

PangoContext* measuringContext()
{
    thread_local std::unique_ptr<PangoContext, void (*)(gpointer)> context{nullptr, g_object_unref};
    if (!context) {
        context.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()));
        setFontOptions(context.get());
    }
    return context.get();
}

bool truncates(LineBreakMode mode)
{
    return mode == LineBreakMode::byTruncatingHead || mode == LineBreakMode::byTruncatingMiddle ||
           mode == LineBreakMode::byTruncatingTail;
}

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// The layout and how much of it shows: lines beyond the limit are cut off when nothing truncates them.
struct Laid {
    LayoutPtr layout;
    double width = 0;  // widest shown line
    double height = 0; // of the shown lines
    bool linesCut = false;
    bool unwrapped = false;
};

Laid lay(PangoContext* context, const std::string& text, const TextStyle& style, double maxWidth)
{
    Laid laid{LayoutPtr(pango_layout_new(context))};
    PangoLayout* layout = laid.layout.get();
    pango_layout_set_text(layout, text.data(), int(text.size()));
    pango_layout_set_font_description(layout, style.font.description().get());

    const int lines = std::max(style.numberOfLines, 0);
    const bool bounded = std::isfinite(maxWidth) && maxWidth > 0;
    const bool singleUnwrapped = lines == 1 && !truncates(style.lineBreakMode);
    if (bounded && !singleUnwrapped) {
        pango_layout_set_width(layout, int(maxWidth * PANGO_SCALE));
    }
    pango_layout_set_wrap(layout, style.lineBreakMode == LineBreakMode::byCharWrapping
                                      ? PANGO_WRAP_CHAR
                                      : PANGO_WRAP_WORD_CHAR);
    // Without a line limit nothing is truncated (Pango would cut every paragraph to one line).
    if (truncates(style.lineBreakMode) && bounded && lines > 0) {
        pango_layout_set_ellipsize(
            layout, style.lineBreakMode == LineBreakMode::byTruncatingHead     ? PANGO_ELLIPSIZE_START
                    : style.lineBreakMode == LineBreakMode::byTruncatingMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                               : PANGO_ELLIPSIZE_END);
        pango_layout_set_height(layout, -lines);
    }
    switch (style.alignment) {
    case TextAlignment::left:
        pango_layout_set_auto_dir(layout, FALSE);
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    case TextAlignment::center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case TextAlignment::right:
        pango_layout_set_auto_dir(layout, FALSE);
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case TextAlignment::natural:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    }

    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int shown = 0;
    int bottom = 0;
    int right = 0;
    laid.unwrapped = pango_layout_get_width(layout) < 0;
    do {
        if (lines > 0 && shown == lines) {
            laid.linesCut = true;
            break;
        }
        int top = 0;
        int lineBottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &lineBottom);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        bottom = lineBottom;
        right = std::max(right, logical.width);
        ++shown;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);

    laid.width = double(right) / PANGO_SCALE;
    laid.height = double(bottom) / PANGO_SCALE;
    return laid;
}

} // namespace

TextLayout::TextLayout(std::string text, TextStyle style) : text_(std::move(text)), style_(std::move(style))
{
}

Size TextLayout::measure(double maxWidth) const
{
    if (text_.empty()) {
        return {};
    }
    const Laid laid = lay(measuringContext(), text_, style_, maxWidth);
    double width = laid.width;
    if (std::isfinite(maxWidth) && maxWidth > 0) {
        width = std::min(width, maxWidth);
    }
    return {std::ceil(width - 1e-9), std::ceil(laid.height - 1e-9)};
}

void TextLayout::draw(GraphicsContext& context, Rect rect) const
{
    context.drawText(*this, rect);
}

namespace {

// Where `show` puts the layout's origin in `rect`, and the clip it sets, if any.
struct Placement {
    Point origin;
    std::optional<Rect> clip;
};

Placement place(const Laid& laid, const TextStyle& style, Rect rect)
{
    double x = rect.minX();
    if (laid.unwrapped && laid.width < rect.width()) {
        // An unwrapped line is aligned here: Pango aligns only within a set width.
        if (style.alignment == TextAlignment::center) {
            x += (rect.width() - laid.width) / 2;
        } else if (style.alignment == TextAlignment::right ||
                   (style.alignment == TextAlignment::natural &&
                    pango_layout_get_direction(laid.layout.get(), 0) == PANGO_DIRECTION_RTL)) {
            x += rect.width() - laid.width;
        }
    }
    const double top = rect.minY() + (rect.height() - laid.height) / 2;
    Placement placement{{x, top}, std::nullopt};
    if (laid.linesCut || (laid.unwrapped && laid.width > rect.width())) {
        placement.clip = Rect(rect.minX(), laid.linesCut ? top : rect.minY() - laid.height, rect.width(),
                              laid.linesCut ? laid.height : rect.height() + 2 * laid.height);
    }
    return placement;
}

} // namespace

Rect TextLayout::paintedRect(Rect rect) const
{
    if (text_.empty() || rect.width() <= 0) {
        return {};
    }
    const Laid laid = lay(measuringContext(), text_, style_, rect.width());
    const Placement placement = place(laid, style_, rect);
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_extents(laid.layout.get(), &ink, &logical);
    const double x0 = std::min(ink.x, logical.x) / double(PANGO_SCALE);
    const double y0 = std::min(ink.y, logical.y) / double(PANGO_SCALE);
    const double x1 = std::max(ink.x + ink.width, logical.x + logical.width) / double(PANGO_SCALE);
    const double y1 = std::max(ink.y + ink.height, logical.y + logical.height) / double(PANGO_SCALE);
    constexpr double spare = 1;
    Rect painted(placement.origin.x + x0 - spare, placement.origin.y + y0 - spare, x1 - x0 + 2 * spare,
                 y1 - y0 + 2 * spare);
    return placement.clip ? painted.intersection(*placement.clip) : painted;
}

void TextLayout::show(cairo_t* cr, Rect rect) const
{
    if (text_.empty() || rect.width() <= 0) {
        return;
    }
    // Laid out as `measure` lays it out, in points: a context of the target's transform would space
    // lines (blank ones most of all) by other metrics than those the caller sized the rectangle with.
    // Cairo draws the glyphs at the target's own resolution all the same.
    const Laid laid = lay(measuringContext(), text_, style_, rect.width());
    PangoLayout* layout = laid.layout.get();
    const Placement placement = place(laid, style_, rect);
    cairo_save(cr);
    if (placement.clip) {
        const Rect clip = *placement.clip;
        cairo_rectangle(cr, clip.minX(), clip.minY(), clip.width(), clip.height());
        cairo_clip(cr);
    }
    cairo_set_source_rgba(cr, style_.color.red, style_.color.green, style_.color.blue, style_.color.alpha);
    cairo_move_to(cr, placement.origin.x, placement.origin.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

} // namespace graphics
