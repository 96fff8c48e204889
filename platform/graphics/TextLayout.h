#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <limits>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace graphics {

class GraphicsContext;

enum class TextAlignment { left, center, right, natural }; // natural follows the text's direction
enum class LineBreakMode {
    byWordWrapping,
    byCharWrapping,
    byClipping,
    byTruncatingHead,
    byTruncatingTail,
    byTruncatingMiddle,
};

// How a label sets its text; the defaults are a plain label's.
struct TextStyle {
    Font font = Font::systemFont(17);
    Color color = Color::blackColor();
    TextAlignment alignment = TextAlignment::natural;
    int numberOfLines = 1; // 0 = as many as needed
    LineBreakMode lineBreakMode = LineBreakMode::byTruncatingTail;
};

// Text laid out with Pango in points, with unhinted metrics and the same layout for measuring and
// drawing, so that a text is as tall where it is drawn as where it was measured, at every scale.
class TextLayout {
public:
    TextLayout(std::string text, TextStyle style);

    const std::string& text() const { return text_; }
    const TextStyle& style() const { return style_; }

    // The size the text needs within `maxWidth`, rounded up to whole points; zero for an empty text.
    Size measure(double maxWidth = std::numeric_limits<double>::infinity()) const;
    // Draws the text vertically centred in `rect`, in the context's current transform.
    void draw(GraphicsContext& context, Rect rect) const;
    // Where `draw` into `rect` may paint: the glyphs' ink and lines, with a point to spare for
    // antialiasing. It reaches past `rect` where the text is taller than it. Empty when nothing is drawn.
    Rect paintedRect(Rect rect) const;

    // Where the caret before the byte at `index` stands when the text is drawn into `rect`: a rectangle of
    // no width, as tall as its line.
    Rect caretRect(std::size_t index, Rect rect) const;
    // The byte index of the caret position nearest to `point`, for text drawn into `rect`.
    std::size_t indexAt(Point point, Rect rect) const;
    // The areas that cover bytes [from, to) on each line, for text drawn into `rect`.
    std::vector<Rect> rangeRects(std::size_t from, std::size_t to, Rect rect) const;

    // Renders with Cairo directly (GraphicsContext calls it inside its own masking).
    void show(cairo_t* cr, Rect rect) const;

private:
    std::string text_;
    TextStyle style_;
};

} // namespace graphics
