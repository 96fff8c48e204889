/*
 * Finds the application's key window and its top screen through the shared application's delegate,
 * and reads the bundle's display name.
 */
#include "platform/services/KeyWindow.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace services {

std::shared_ptr<ui::Window> KeyWindow::window()
{
    if (auto delegate = ui::Application::shared().delegate()) {
        return delegate->window();
    }
    return nullptr;
}

std::shared_ptr<ui::ViewController> KeyWindow::topViewController()
{
    auto keyWindow = window();
    return keyWindow ? keyWindow->topViewController() : nullptr;
}

std::string KeyWindow::applicationName()
{
    const auto name = foundation::Bundle::main().objectForInfoDictionaryKey("CFBundleName");
    // Falls back to "This app" when the key is missing, is not a string, or is an empty string.
    if (name && name->is_string() && !name->get<std::string>().empty()) {
        return name->get<std::string>();
    }
    return "This app";
}

} // namespace services
