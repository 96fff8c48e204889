/*
 * Lays text out with Pango for measuring, drawing, caret placement, hit testing and selection
 * rectangles. Every query rebuilds the layout through `lay` on the same per-thread context with
 * unhinted metrics, so its line breaks and sizes match those of `measure`. `place` then turns the
 * caller's rectangle into the layout's origin and an optional clip. `lay` also counts how many
 * lines fit within `numberOfLines`. Lines beyond that count stay in the layout but are clipped
 * away by the placement.
 */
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
    // One context per thread, created on first use and released with g_object_unref when the
    // thread's storage is destroyed.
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

    // A negative limit counts as 0, which means no limit.
    const int lines = std::max(style.numberOfLines, 0);
    // An infinite, zero or negative width leaves the layout without a width, so Pango breaks lines
    // only at explicit line breaks.
    const bool bounded = std::isfinite(maxWidth) && maxWidth > 0;
    // A single untruncated line gets no width, so it never wraps; `place` aligns and clips it
    // instead.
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
        // A negative height asks Pango for at most that many lines, with the ellipsis in the last
        // one.
        pango_layout_set_height(layout, -lines);
    }
    switch (style.alignment) {
    case TextAlignment::left:
        // With automatic direction off, a right-to-left paragraph keeps the alignment asked for
        // instead of having it mirrored.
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
        // Left with automatic direction on is the paragraph's starting edge: Pango mirrors it for
        // right-to-left text.
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    }

    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int shown = 0;
    int bottom = 0;
    int right = 0;
    // Pango reports −1 when no width was set.
    laid.unwrapped = pango_layout_get_width(layout) < 0;
    do {
        // Stops at the limit, so the width and height cover only the shown lines; `place` clips
        // the rest.
        if (lines > 0 && shown == lines) {
            laid.linesCut = true;
            break;
        }
        int top = 0;
        int lineBottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &lineBottom);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        // Lines come top to bottom, so the last shown line's bottom is the height.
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
    // An unwrapped single line can be wider than `maxWidth`; the reported width is capped to it.
    if (std::isfinite(maxWidth) && maxWidth > 0) {
        width = std::min(width, maxWidth);
    }
    // The epsilon keeps floating-point noise, such as 12.0000000001, from rounding a whole size up
    // to 13.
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
    // Centred vertically. Example: text 20 high in a rectangle 30 high at y 0 starts at 5. Text
    // taller than the rectangle starts above it.
    const double top = rect.minY() + (rect.height() - laid.height) / 2;
    Placement placement{{x, top}, std::nullopt};
    // Cut lines are clipped to the band of the shown lines. An overwide unwrapped line is clipped
    // to the rectangle's width, with a whole layout height of room above and below so its glyphs
    // keep their vertical overhang.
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
    // Ink can reach outside the logical box, so the painted area spans both boxes, plus `spare` on
    // every side.
    const double x0 = std::min(ink.x, logical.x) / double(PANGO_SCALE);
    const double y0 = std::min(ink.y, logical.y) / double(PANGO_SCALE);
    const double x1 = std::max(ink.x + ink.width, logical.x + logical.width) / double(PANGO_SCALE);
    const double y1 = std::max(ink.y + ink.height, logical.y + logical.height) / double(PANGO_SCALE);
    constexpr double spare = 1;
    Rect painted(placement.origin.x + x0 - spare, placement.origin.y + y0 - spare, x1 - x0 + 2 * spare,
                 y1 - y0 + 2 * spare);
    // Nothing outside the clip that `show` sets can be painted.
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
    // Save and restore keep the clip and source colour from reaching the caller's later drawing.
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

Rect TextLayout::caretRect(std::size_t index, Rect rect) const
{
    const Laid laid = lay(measuringContext(), text_, style_, rect.width());
    const Placement placement = place(laid, style_, rect);
    PangoRectangle strong;
    // Only the strong cursor is asked for. The index is clamped to the text's size, and the result
    // is zero wide and one line high.
    pango_layout_get_cursor_pos(laid.layout.get(), int(std::min(index, text_.size())), &strong, nullptr);
    return {placement.origin.x + double(strong.x) / PANGO_SCALE,
            placement.origin.y + double(strong.y) / PANGO_SCALE, 0, double(strong.height) / PANGO_SCALE};
}

std::size_t TextLayout::indexAt(Point point, Rect rect) const
{
    const Laid laid = lay(measuringContext(), text_, style_, rect.width());
    const Placement placement = place(laid, style_, rect);
    int index = 0;
    int trailing = 0;
    // Coordinates are made relative to the layout's origin and converted to Pango units.
    pango_layout_xy_to_index(laid.layout.get(), int((point.x - placement.origin.x) * PANGO_SCALE),
                             int((point.y - placement.origin.y) * PANGO_SCALE), &index, &trailing);
    // A point on the right half of a character puts the caret after it.
    const char* at = text_.data() + std::min(std::size_t(index), text_.size());
    const char* end = text_.data() + text_.size();
    // A non-zero `trailing` is the number of characters in the grapheme hit, so stepping that many
    // code points lands after the whole grapheme.
    for (; trailing > 0 && at < end; --trailing) {
        // At the end, the next-character lookup gives null, and the end is used instead.
        at = g_utf8_find_next_char(at, end) ? g_utf8_find_next_char(at, end) : end;
    }
    return std::size_t(at - text_.data());
}

std::vector<Rect> TextLayout::rangeRects(std::size_t from, std::size_t to, Rect rect) const
{
    std::vector<Rect> rects;
    if (from >= to || text_.empty()) {
        return rects;
    }
    const Laid laid = lay(measuringContext(), text_, style_, rect.width());
    const Placement placement = place(laid, style_, rect);
    PangoLayoutIter* iter = pango_layout_get_iter(laid.layout.get());
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        // Pango gives each line's start and length as byte offsets into the text.
        const auto lineStart = std::size_t(line->start_index);
        const auto lineEnd = lineStart + std::size_t(line->length);
        const auto start = std::max(from, lineStart);
        const auto stop = std::min(to, lineEnd);
        // A selected line break shows as a little space at the end of its line.
        const bool breakSelected = to > lineEnd && from <= lineEnd && lineEnd < text_.size();
        if (start >= stop && !breakSelected) {
            continue;
        }
        int top = 0;
        int bottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        int* ranges = nullptr;
        int count = 0;
        // max keeps the end from falling before the start, so a line with only its break selected
        // asks for an empty span.
        pango_layout_line_get_x_ranges(line, int(start), int(std::max(start, stop)), &ranges, &count);
        for (int i = 0; i < count; ++i) {
            const double x0 = double(ranges[2 * i]) / PANGO_SCALE;
            const double x1 = double(ranges[2 * i + 1]) / PANGO_SCALE;
            rects.emplace_back(placement.origin.x + x0, placement.origin.y + double(top) / PANGO_SCALE,
                               x1 - x0, double(bottom - top) / PANGO_SCALE);
        }
        // The array of ranges was allocated by Pango and is freed here.
        g_free(ranges);
        if (breakSelected) {
            // The break's mark starts where the line's logical extent ends and is a third of the
            // font's point size wide.
            const double x = double(logical.x + logical.width) / PANGO_SCALE;
            const double space = style_.font.pointSize() / 3;
            rects.emplace_back(placement.origin.x + x, placement.origin.y + double(top) / PANGO_SCALE, space,
                               double(bottom - top) / PANGO_SCALE);
        }
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return rects;
}

} // namespace graphics
