/*
 * Holds one alert button's title, style, handler and enabled flag; create wraps the constructor in
 * a shared_ptr, the form AlertController stores.
 */
#include "platform/ui/AlertAction.h"

namespace ui {

std::shared_ptr<AlertAction> AlertAction::create(std::string title, AlertActionStyle style, Handler handler)
{
    return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
}

AlertAction::AlertAction(std::string title, AlertActionStyle style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler))
{
}

} // namespace ui
