#pragma once

#include "core/AlertHelper.h"
#include "core/NotificationHelper.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace ui {
class View;
}

/*
 * A generator screen that saves what its canvas view shows, the same way for both generators:
 * 1. the canvas's hierarchy is drawn, after pending layout, into a transparent image context of its
 *    frame size at the main screen's scale;
 * 2. no image (no canvas, an empty one): the console line "No Wallpaper To Save" and nothing else;
 * 3. otherwise the image goes to the saved-photos album, and the album's answer comes back to
 *    `savedImage` on the main queue, holding the screen until then;
 * 4. a failure shows the "Error" banner; a success counts in "totalWallpapersSaved" (shared with the
 *    gallery), asks for the rating prompt on this screen when the count has just become 4, and shows
 *    the "Saved" banner.
 * Several writes may be under way at once; each answer is handled on its own.
 */
class CanvasSavingViewController : public ui::ViewController {
public:
    static constexpr const char* savedCountKey = "totalWallpapersSaved";
    static constexpr std::int64_t ratingPromptCount = 4;

    CanvasSavingViewController();

    // The view that becomes the saved image; null while its outlet is not connected.
    virtual std::shared_ptr<ui::View> canvasView() const = 0;

    virtual void saveWallpaper();
    // The album's answer to a write started by `saveWallpaper`.
    virtual void savedImage(const graphics::ImagePtr& image, const std::optional<foundation::Error>& error);

    // The canvas as `saveWallpaper` renders it; null when there is nothing to render.
    static graphics::ImagePtr renderCanvas(const std::shared_ptr<ui::View>& canvas);

    const std::shared_ptr<foundation::UserDefaults> defaults;
    const NotificationHelper notificationHelper;
    // Replaceable, so that tests can watch the prompts asked for.
    std::shared_ptr<AlertHelper> alertHelper;
};
