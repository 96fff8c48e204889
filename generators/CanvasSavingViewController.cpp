/*
 * Renders a generator's canvas into an image, sends it to the saved-photos album, and turns the
 * album's answer into a banner and, on one particular save count, a rating prompt.
 */
#include "generators/CanvasSavingViewController.h"

#include "core/FeedbackHelper.h"
#include "platform/foundation/Console.h"
#include "platform/graphics/ImageContext.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/View.h"

// The alert helper gets freshly made notification and feedback helpers of its own, separate from
// the screen's default-built `notificationHelper`.
CanvasSavingViewController::CanvasSavingViewController()
    : defaults(foundation::UserDefaults::standardShared()),
      alertHelper(std::make_shared<AlertHelper>(foundation::UserDefaults::standardShared(),
                                                std::make_shared<FeedbackHelper>(NotificationHelper()),
                                                NotificationHelper()))
{
}

graphics::ImagePtr CanvasSavingViewController::renderCanvas(const std::shared_ptr<ui::View>& canvas)
{
    if (!canvas) {
        return nullptr;
    }
    // The context current before is kept so that a begin that failed, leaving that one current,
    // can be told apart from a new context.
    const auto outer = graphics::currentContext();
    graphics::beginImageContext(canvas->frame().size, false, 0);
    const auto context = graphics::currentContext();
    // A zero width or height makes no context: whatever is current below is not ours to draw into,
    // take an image of or end.
    if (!context || context == outer) {
        return nullptr;
    }
    canvas->drawViewHierarchy(canvas->bounds(), true);
    auto image = graphics::imageFromCurrentContext();
    graphics::endImageContext();
    return image;
}

void CanvasSavingViewController::saveWallpaper()
{
    auto image = renderCanvas(canvasView());
    if (!image) {
        foundation::Console::print("No Wallpaper To Save");
        return;
    }
    auto screen = std::static_pointer_cast<CanvasSavingViewController>(shared_from_this());
    services::writeImageToSavedPhotosAlbum(
        std::move(image),
        [screen](const graphics::ImagePtr& saved, const std::optional<foundation::Error>& error) {
            screen->savedImage(saved, error);
        });
}

void CanvasSavingViewController::savedImage(const graphics::ImagePtr&,
                                            const std::optional<foundation::Error>& error)
{
    if (error) {
        notificationHelper.showBanner("Error", "The Wallpaper couldn't be saved", 4);
        return;
    }
    // The count is only raised on success, and the test is equality, so the prompt is asked for
    // once, on the save whose returned count is exactly 4; later saves pass it by.
    if (defaults->incrementInteger(savedCountKey) == ratingPromptCount) {
        alertHelper->showRatingPrompt(shared_from_this());
    }
    notificationHelper.showBanner("Saved", "Wallpaper saved to your photos library", 3);
}
