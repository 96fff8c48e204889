/*
 * Program entry: registers the application classes, installs the push, URL-opening and shell
 * front-end services, then runs ApplicationMain with the delegate named AppDelegate::className.
 */
#include "app/AppClasses.h"
#include "app/AppDelegate.h"
#include "platform/services/PushService.h"
#include "platform/services/UrlOpener.h"
#include "platform/shell/ShellFrontEnd.h"
#include "platform/ui/ApplicationMain.h"

#include <optional>

int main(int argc, char* argv[])
{
    registerApplicationClasses();
    services::PushService::install();
    services::UrlOpener::install();
    shell::installFrontEnd();
    return ui::ApplicationMain(argc, argv, std::nullopt, AppDelegate::className);
}
