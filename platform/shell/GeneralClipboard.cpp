/*
 * Adapts the window's copy and paste hooks to the general clipboard, which is looked up anew on
 * every call.
 */
#include "platform/shell/GeneralClipboard.h"

#include "platform/services/Clipboard.h"

namespace shell {

ui::Window::Clipboard generalClipboard()
{
    return {[](std::string text) { services::Clipboard::general().setString(std::move(text)); },
            [] { return services::Clipboard::general().string(); }};
}

} // namespace shell
