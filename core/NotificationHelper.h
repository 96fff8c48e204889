#pragma once

#include <string>

/*
 * The application's one in-app banner service. It keeps nothing: every call hands a new banner to the
 * banner kit's shared default queue, which orders the banners of all owners and shows each in turn.
 *
 * Styles: 0 error (2.0 s), 1 information, 3 success (1.2 s, tap opens the photo library and takes the
 * banner away), 4 warning. Styles other than 0 and 3 keep the kit's defaults.
 */
class NotificationHelper {
public:
    // Returns once the banner is queued; it is shown and removed later under the kit's control.
    void showBanner(const std::string& title, const std::string& subtitle, int style) const;

    NotificationHelper() = default;
};
