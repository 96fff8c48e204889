#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class View;
class Window;

/*
 * What a user can see of a window now, decided by the rules the display pass draws with, on the values
 * on screen (presentation values while animations run). A view is seen when:
 * 1. it is in the window's tree;
 * 2. neither it nor any ancestor is hidden;
 * 3. its opacity on screen, its alpha times the alphas of all its ancestors, is above 1 % (hit testing
 *    takes a view that faint for transparent too);
 * 4. some part of it with a size lies inside the window and inside every ancestor that clips to its
 *    bounds.
 * Views under an opaque sibling still count as seen: covering is not judged.
 */
class Visibility {
public:
    static constexpr double faintestAlpha = 0.01;

    // The part of `view` that is seen, in window points; none when nothing of it is.
    static std::optional<graphics::Rect> visibleRect(const View& view);
    static bool isVisible(const View& view) { return visibleRect(view).has_value(); }

    // Every view seen in the window, back to front (an ancestor before its subviews).
    static std::vector<std::shared_ptr<View>> visibleViews(const Window& window);

    // The text a view shows a reader: a label's text, a button's current title, a text field's text or
    // else its placeholder, a text view's text. None for other views and for empty text.
    static std::optional<std::string> shownText(const View& view);

    struct ShownText {
        std::shared_ptr<View> view;
        std::string text;
    };
    // The texts of the views seen in the window, back to front.
    static std::vector<ShownText> visibleTexts(const Window& window);
};

} // namespace ui
