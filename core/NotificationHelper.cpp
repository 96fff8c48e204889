/*
 * Builds in-app banners and queues them at the back of the banner queue, at the top of the screen.
 * Styles 0 and 3 change the kit's defaults; a style-3 banner goes away when tapped and opens a
 * fixed URL through the shared application.
 */
#include "core/NotificationHelper.h"

#include "platform/foundation/URL.h"
#include "platform/kits/Banner.h"
#include "platform/ui/Application.h"

namespace {

void openPhotos()
{
    // If the URL can't be made, the tap only dismisses the banner.
    if (auto url = foundation::URL::create("photos-redirect://")) {
        ui::Application::shared().openURL(*url, {}, nullptr);
    }
}

} // namespace

void NotificationHelper::showBanner(const std::string& title, const std::string& subtitle, int style) const
{
    auto banner =
        kits::Banner::create(title, subtitle, nullptr, nullptr, kits::bannerStyleFromNumber(style), nullptr);
    // Only styles 0 and 3 are tuned here; every other number reaches the kit only through
    // bannerStyleFromNumber.
    if (style == 0) {
        banner->setDuration(2.0);
    } else if (style == 3) {
        banner->setDismissOnTap(true);
        banner->setOnTap(openPhotos);
        banner->setDuration(1.2);
    }
    banner->show(kits::QueuePosition::back, kits::BannerPosition::top, nullptr, nullptr);
}
