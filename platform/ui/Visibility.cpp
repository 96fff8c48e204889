#include "platform/ui/Visibility.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Hidden and faint views take their whole subtree off screen; nothing else does (a subview may lie
// outside a parent that does not clip).
void collect(const std::shared_ptr<View>& view, double alpha, std::vector<std::shared_ptr<View>>& views)
{
    alpha *= view->presentationAlpha();
    if (view->isHidden() || alpha <= Visibility::faintestAlpha) {
        return;
    }
    if (Visibility::isVisible(*view)) {
        views.push_back(view);
    }
    for (const auto& subview : view->subviews()) {
        collect(subview, alpha, views);
    }
}

} // namespace

std::optional<graphics::Rect> Visibility::visibleRect(const View& view)
{
    // The view's area, carried up from each view's bounds space to its superview's as the display pass
    // places it: at the frame's origin on screen, shifted by the bounds origin.
    graphics::Rect area{view.bounds().origin, view.presentationFrame().size};
    if (area.isEmpty()) {
        return std::nullopt;
    }
    double alpha = 1;
    const View* current = &view;
    for (;;) {
        if (current->isHidden()) {
            return std::nullopt;
        }
        alpha *= current->presentationAlpha();
        const auto frame = current->presentationFrame();
        const graphics::Rect own{current->bounds().origin, frame.size};
        if (current->clipsToBounds()) {
            area = area.intersection(own);
        }
        auto superview = current->superview();
        if (!superview) {
            // The window is drawn at the frame buffer's origin, whatever its frame says.
            if (dynamic_cast<const Window*>(current) == nullptr) {
                return std::nullopt;
            }
            area = area.offsetBy(-own.minX(), -own.minY()).intersection({{0, 0}, frame.size});
            break;
        }
        area = area.offsetBy(frame.minX() - own.minX(), frame.minY() - own.minY());
        current = superview.get();
    }
    if (alpha <= faintestAlpha || area.isEmpty()) {
        return std::nullopt;
    }
    return area;
}

std::vector<std::shared_ptr<View>> Visibility::visibleViews(const Window& window)
{
    std::vector<std::shared_ptr<View>> views;
    collect(std::const_pointer_cast<View>(window.shared_from_this()), 1, views);
    return views;
}

std::optional<std::string> Visibility::shownText(const View& view)
{
    std::optional<std::string> text;
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        text = label->text();
    } else if (const auto* button = dynamic_cast<const Button*>(&view)) {
        text = button->currentTitle();
    } else if (const auto* field = dynamic_cast<const TextField*>(&view)) {
        text = field->text() && !field->text()->empty() ? field->text() : field->placeholder();
    } else if (const auto* textView = dynamic_cast<const TextView*>(&view)) {
        text = textView->text();
    }
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return text;
}

std::vector<Visibility::ShownText> Visibility::visibleTexts(const Window& window)
{
    std::vector<ShownText> texts;
    for (auto& view : visibleViews(window)) {
        if (auto text = shownText(*view)) {
            texts.push_back({std::move(view), std::move(*text)});
        }
    }
    return texts;
}

} // namespace ui
