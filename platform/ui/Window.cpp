#include "platform/ui/Window.h"

namespace ui {

std::shared_ptr<Window> Window::create(graphics::Rect frame)
{
    return std::make_shared<Window>(frame);
}

Window::Window(graphics::Rect frame) : View(frame) {}

} // namespace ui
