#pragma once

#include "platform/ui/View.h"

namespace ui {

/*
 * The root of what is on screen. It keeps the first responder and turns front-end input into touches:
 * a touch goes to the view under it; gesture recognizers on that view and its ancestors see it first,
 * then the view itself (controls track it for their touch-up-inside actions), and what a view does not
 * handle travels up the responder chain to the controllers. Typed text and Return go to the first
 * responder.
 */
class Window : public View {
public:
    static std::shared_ptr<Window> create(graphics::Rect frame);
    explicit Window(graphics::Rect frame);

    std::string className() const override { return "Window"; }

    std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }

private:
    friend class View;
    std::weak_ptr<View> firstResponder_;
};

} // namespace ui
