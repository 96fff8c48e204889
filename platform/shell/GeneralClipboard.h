#pragma once

#include "platform/ui/Window.h"

namespace shell {

// The window's copy and paste, through the application's general clipboard (services::Clipboard).
ui::Window::Clipboard generalClipboard();

} // namespace shell
