/*
 * Runs a photo picker screen over a photo album. It shows a grid of thumbnail buttons, offers an
 * optional square-crop editing step, and sends its answers to a delegate. loadView builds the bar
 * and the grid, and viewDidLoad fills the grid from the album's files. Thumbnails are decoded on
 * the worker pool and set on the main queue. Picking a photo loads it at screen size in the
 * background, then either answers at once or opens the editing overlay. There a pan moves the crop
 * and Choose cuts it out. Callbacks hold the controller weakly.
 */
#include "platform/services/ImagePickerController.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/services/ImageEditing.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace services {

namespace {

constexpr double barHeight = 44;
constexpr double barInset = 12;
constexpr double toolbarHeight = 60;
const graphics::Color placeholderColor = graphics::Color::white(0.85);

std::shared_ptr<ui::Button> barButton(const std::string& title, const std::string& identifier)
{
    auto button = ui::Button::create(ui::ButtonType::system);
    button->setTitle(title, ui::ControlState::normal);
    button->setTitleFont(graphics::Font::systemFont(17));
    button->setIdentifier(identifier);
    return button;
}

} // namespace

// Returns null when the key is absent or holds another kind of value, such as the crop rectangle
// or the URL.
graphics::ImagePtr imageForKey(const ImagePickerInfo& info, const std::string& key)
{
    const auto entry = info.find(key);
    if (entry == info.end()) {
        return nullptr;
    }
    const auto* image = std::get_if<graphics::ImagePtr>(&entry->second);
    return image ? *image : nullptr;
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    // By default, cancelling dismisses the picker with animation.
    picker.dismiss(true);
}

// State of one editing session. It exists only while the overlay is shown, and its presence is
// what marks the picker as editing.
struct ImagePickerController::EditingStep {
    std::filesystem::path file;
    graphics::ImagePtr image;
    graphics::Rect crop;
    std::shared_ptr<ui::View> overlay;
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::View> cropFrame;
    graphics::Point panStart;
};

ImagePickerController::ImagePickerController(std::shared_ptr<PhotoAlbum> album) : album_(std::move(album)) {}

std::shared_ptr<ImagePickerController> ImagePickerController::create(std::shared_ptr<PhotoAlbum> album)
{
    return std::make_shared<ImagePickerController>(std::move(album));
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType type)
{
    // Only the camera is reported unavailable; every other source type is treated as available.
    return type != ImagePickerControllerSourceType::camera;
}

void ImagePickerController::loadView()
{
    const auto& profile = ui::ScreenProfile::current();
    auto root = ui::View::create(profile.bounds());
    root->setBackgroundColor(graphics::Color::whiteColor());
    root->setIdentifier("imagePicker");

    const double top = profile.statusBarHeight;
    titleLabel_ = ui::Label::create({0, top, profile.size.width, barHeight});
    // A camera source gets its own title and empty-state text, but loadFiles never lists files for
    // it.
    titleLabel_->setText(isSourceTypeAvailable(sourceType_) ? "Photos" : "Camera");
    titleLabel_->setFont(graphics::Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(graphics::TextAlignment::center);
    root->addSubview(titleLabel_);

    cancelButton_ = barButton("Cancel", "imagePicker.cancel");
    const auto cancelSize = cancelButton_->intrinsicContentSize();
    cancelButton_->setFrame(
        {profile.size.width - barInset - cancelSize.width, top, cancelSize.width, barHeight});
    // shared_from_this requires the controller to be owned by a shared_ptr, which create provides.
    std::weak_ptr<ImagePickerController> weakSelf =
        std::static_pointer_cast<ImagePickerController>(shared_from_this());
    cancelButton_->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock()) {
                self->cancel();
            }
        },
        ui::ControlEvent::touchUpInside);
    root->addSubview(cancelButton_);

    grid_ = ui::ScrollView::create(
        {0, top + barHeight, profile.size.width, profile.size.height - top - barHeight});
    grid_->setIdentifier("imagePicker.grid");
    root->addSubview(grid_);
    grid_->panGestureRecognizer()->addTarget(
        [weakSelf, start = graphics::Point{}](ui::GestureRecognizer& g) mutable {
            auto self = weakSelf.lock();
            auto& pan = static_cast<ui::PanGestureRecognizer&>(g);
            if (!self || !self->grid_) {
                return;
            }
            if (pan.state() == ui::GestureState::began) {
                start = self->grid_->contentOffset();
            }
            // Scrolling is driven by hand: the offset at the start of the pan minus the finger's
            // travel gives the wanted offset. Only the difference goes to scrollGrid, which clamps
            // it. Example: a pan started at offset 100 and dragged up 30 wants 130.
            const double wanted = start.y - pan.translationInView(self->grid_.get()).y;
            self->scrollGrid(wanted - self->grid_->contentOffset().y);
        });

    emptyLabel_ = ui::Label::create({0, top + barHeight, profile.size.width, 120});
    emptyLabel_->setText(isSourceTypeAvailable(sourceType_) ? "No Photos" : "No camera on this device");
    emptyLabel_->setTextAlignment(graphics::TextAlignment::center);
    emptyLabel_->setTextColor(graphics::Color::grayColor());
    root->addSubview(emptyLabel_);

    setView(root);
}

void ImagePickerController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    loadFiles();
}

void ImagePickerController::loadFiles()
{
    if (!album_) {
        // Falls back to the current album when create was given none.
        album_ = PhotoAlbum::current();
    }
    if (isSourceTypeAvailable(sourceType_)) {
        files_ = album_->imageFiles();
    }
    // emptyLabel_ and grid_ are created in loadView, so this must run after the view has loaded.
    emptyLabel_->setHidden(!files_.empty());

    std::weak_ptr<ImagePickerController> weakSelf =
        std::static_pointer_cast<ImagePickerController>(shared_from_this());
    auto mainQueue = dispatch::MainQueue::currentShared();
    // Cells are sized from the screen width here, not from grid_'s bounds as in layoutGrid.
    // Example: width 320, with columns = 4 and spacing = 2, gives (320 − 6) / 4 = 78.5 points.
    const double side = (ui::ScreenProfile::current().size.width - (columns - 1) * spacing) / columns;
    const double scale = ui::ScreenProfile::current().scale;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        auto button = ui::Button::create(ui::ButtonType::custom);
        button->setIdentifier("imagePicker.photo." + std::to_string(i));
        button->setBackgroundColor(placeholderColor);
        button->setClipsToBounds(true);
        button->addTarget(
            [weakSelf, i](ui::Control&) {
                // Taps pass the captured index, which relies on thumbnails_ and files_ staying in
                // the same order.
                if (auto self = weakSelf.lock()) {
                    (void)self->pickImageAt(i);
                }
            },
            ui::ControlEvent::touchUpInside);
        grid_->addSubview(button);
        thumbnails_.push_back(button);

        std::weak_ptr<ui::Button> weakButton = button;
        // Each thumbnail is decoded on the worker pool. The button is held weakly, so once it is
        // gone the result is dropped.
        dispatch::WorkerPool::shared().async([file = files_[i], side, scale, weakButton, mainQueue] {
            const int pixels = static_cast<int>(std::lround(side * scale));
            // Decodes near the target pixel size with aspect fill before thumbnail renders the
            // exact square.
            auto image = graphics::Image::loadForView(file, {pixels, pixels}, graphics::Fitting::aspectFill);
            foundation::Result<graphics::ImagePtr> thumbnail =
                image ? ImageEditing::thumbnail(**image, side, scale)
                      : foundation::Result<graphics::ImagePtr>(image.error());
            mainQueue->async([weakButton, thumbnail = std::move(thumbnail)] {
                auto target = weakButton.lock();
                if (!target) {
                    return;
                }
                if (thumbnail) {
                    target->setImage(*thumbnail, ui::ControlState::normal);
                } else {
                    // A failed decode disables the button; pickImageAt then refuses it, and
                    // loadedThumbnailCount counts it as done.
                    target->setEnabled(false);
                }
            });
        });
    }
    layoutGrid();
}

std::size_t ImagePickerController::loadedThumbnailCount() const
{
    return static_cast<std::size_t>(
        std::count_if(thumbnails_.begin(), thumbnails_.end(), [](const auto& button) {
            // A thumbnail counts as done once it shows an image or has been disabled after a
            // failure.
            return button->imageForState(ui::ControlState::normal) != nullptr || !button->isEnabled();
        }));
}

void ImagePickerController::layoutGrid()
{
    const double width = grid_->bounds().width();
    const double side = (width - (columns - 1) * spacing) / columns;
    for (std::size_t i = 0; i < thumbnails_.size(); ++i) {
        const auto column = static_cast<double>(i % columns);
        const auto row = static_cast<double>(i / columns);
        // Row-major order: index 5 with 4 columns sits in row 1, column 1.
        thumbnails_[i]->setFrame({column * (side + spacing), row * (side + spacing), side, side});
    }
    const auto rows = static_cast<double>((thumbnails_.size() + columns - 1) / columns);
    // The spacing after the last row is dropped; with no thumbnails the height is 0.
    grid_->setContentSize({width, std::max(0.0, rows * (side + spacing) - spacing)});
}

void ImagePickerController::scrollGrid(double dy)
{
    const double limit = grid_->maximumContentOffset().y;
    // Clamped between 0 and the maximum offset, so dragging never scrolls past either end.
    const double y = std::clamp(grid_->contentOffset().y + dy, 0.0, limit);
    grid_->setContentOffset({0, y});
}

foundation::Status ImagePickerController::pickImageAt(std::size_t index)
{
    // Loads the view first so files_ and thumbnails_ are filled even when this is called before
    // the picker is shown.
    loadViewIfNeeded();
    if (index >= files_.size()) {
        return foundation::Status::failure("the picker has no photo " + std::to_string(index) +
                                           " (it lists " + std::to_string(files_.size()) + ")");
    }
    if (!thumbnails_[index]->isEnabled()) {
        return foundation::Status::failure("photo " + files_[index].string() + " cannot be read");
    }
    // Only one photo is loaded or edited at a time; picking_ stays set until the load's result
    // reaches the main queue.
    if (picking_ || editing_) {
        return foundation::Status::failure("the picker is busy with another photo");
    }
    picking_ = true;
    std::weak_ptr<ImagePickerController> weakSelf =
        std::static_pointer_cast<ImagePickerController>(shared_from_this());
    auto mainQueue = dispatch::MainQueue::currentShared();
    const auto& profile = ui::ScreenProfile::current();
    // The photo is decoded to fit the screen in pixels, with aspect fit.
    const graphics::PixelSize screen{static_cast<int>(std::lround(profile.size.width * profile.scale)),
                                     static_cast<int>(std::lround(profile.size.height * profile.scale))};
    dispatch::WorkerPool::shared().async([file = files_[index], screen, weakSelf, mainQueue] {
        auto image = graphics::Image::loadForView(file, screen, graphics::Fitting::aspectFit);
        mainQueue->async([weakSelf, file, image = std::move(image)] {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            // Cleared before branching, so after a failed load another photo can be picked.
            self->picking_ = false;
            if (!image) {
                self->showError(image.error().message);
            } else if (self->allowsEditing_) {
                self->showEditing(file, *image);
            } else {
                // Without editing, the delegate gets only the original image and the file URL.
                self->answer({{ImagePickerInfoKey::originalImage, *image},
                              {ImagePickerInfoKey::imageURL, "file://" + file.string()}});
            }
        });
    });
    return foundation::succeeded();
}

void ImagePickerController::answer(ImagePickerInfo info)
{
    // With no delegate the answer is dropped and the picker stays open.
    if (auto target = delegate()) {
        target->imagePickerController(*this, info);
    }
}

void ImagePickerController::cancel()
{
    // Cancel during editing only closes the overlay and returns to the grid.
    if (editing_) {
        cancelEditing();
        return;
    }
    if (auto target = delegate()) {
        target->imagePickerControllerDidCancel(*this);
    } else {
        dismiss(true);
    }
}

void ImagePickerController::showError(const std::string& message)
{
    auto alert = ui::AlertController::create("Cannot Open Photo", message, ui::AlertControllerStyle::alert);
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::defaultStyle));
    present(alert, true);
}

void ImagePickerController::showEditing(const std::filesystem::path& file, graphics::ImagePtr image)
{
    auto root = view();
    const auto bounds = root->bounds();
    editing_ = std::make_shared<EditingStep>();
    editing_->file = file;
    editing_->image = image;
    // The crop starts as the image's largest centred square, in image points.
    editing_->crop = ImageEditing::centredSquare(image->size());

    editing_->overlay = ui::View::create(bounds);
    editing_->overlay->setIdentifier("imagePicker.editing");
    editing_->overlay->setBackgroundColor(graphics::Color::blackColor());
    editing_->imageView = ui::ImageView::create({0, 0, bounds.width(), bounds.height() - toolbarHeight});
    editing_->imageView->setContentMode(graphics::ContentMode::scaleAspectFit);
    editing_->imageView->setImage(image);
    editing_->overlay->addSubview(editing_->imageView);
    editing_->cropFrame = ui::View::create();
    editing_->cropFrame->setIdentifier("imagePicker.crop");
    editing_->cropFrame->setBorderColor(graphics::Color::whiteColor());
    editing_->cropFrame->setBorderWidth(2);
    // Touches pass through the frame to the overlay, whose pan recognizer moves the crop.
    editing_->cropFrame->setUserInteractionEnabled(false);
    editing_->overlay->addSubview(editing_->cropFrame);

    std::weak_ptr<ImagePickerController> weakSelf =
        std::static_pointer_cast<ImagePickerController>(shared_from_this());
    auto back = barButton("Cancel", "imagePicker.editing.cancel");
    back->setTitleColor(graphics::Color::whiteColor(), ui::ControlState::normal);
    back->setFrame({barInset, bounds.height() - toolbarHeight, 100, toolbarHeight});
    back->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock()) {
                self->cancelEditing();
            }
        },
        ui::ControlEvent::touchUpInside);
    editing_->overlay->addSubview(back);
    auto choose = barButton("Choose", "imagePicker.editing.choose");
    choose->setTitleColor(graphics::Color::whiteColor(), ui::ControlState::normal);
    choose->setFrame({bounds.width() - barInset - 100, bounds.height() - toolbarHeight, 100, toolbarHeight});
    choose->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock()) {
                (void)self->chooseCrop();
            }
        },
        ui::ControlEvent::touchUpInside);
    editing_->overlay->addSubview(choose);

    auto pan = ui::PanGestureRecognizer::create([weakSelf](ui::GestureRecognizer& g) {
        auto self = weakSelf.lock();
        if (!self || !self->editing_) {
            return;
        }
        auto& recognizer = static_cast<ui::PanGestureRecognizer&>(g);
        const auto translation = recognizer.translationInView(self->editing_->overlay.get());
        self->moveCrop(translation.x, translation.y);
        // Resetting the translation makes each callback report only the movement since the last
        // one, which moveCrop adds to the crop.
        recognizer.setTranslation({0, 0}, self->editing_->overlay.get());
    });
    editing_->overlay->addGestureRecognizer(pan);
    root->addSubview(editing_->overlay);
    layoutCrop();
}

double ImagePickerController::cropScale() const
{
    const auto shown = editing_->imageView->bounds().size;
    const auto size = editing_->image->size();
    // The aspect-fit factor from image points to view points: a 400×300 image in a 200×200 view
    // gives 0.5.
    return std::min(shown.width / size.width, shown.height / size.height);
}

void ImagePickerController::layoutCrop()
{
    const auto placed = graphics::placeContent(editing_->image->size(), editing_->imageView->frame(),
                                               graphics::ContentMode::scaleAspectFit);
    const double s = cropScale();
    const auto& crop = editing_->crop;
    // Maps the crop from image points into the view, offset by where aspect fit placed the image.
    editing_->cropFrame->setFrame({placed.minX() + crop.minX() * s, placed.minY() + crop.minY() * s,
                                   crop.width() * s, crop.height() * s});
}

void ImagePickerController::moveCrop(double dx, double dy)
{
    if (!editing_) {
        return;
    }
    const double s = cropScale();
    const auto size = editing_->image->size();
    auto& crop = editing_->crop;
    // The drag is divided by the scale to get image points, then clamped so the square stays
    // inside the image. At scale 0.5, a 10-point drag moves the crop 20 points.
    crop.origin.x = std::clamp(crop.origin.x + dx / s, 0.0, size.width - crop.width());
    crop.origin.y = std::clamp(crop.origin.y + dy / s, 0.0, size.height - crop.height());
    layoutCrop();
}

std::optional<graphics::Rect> ImagePickerController::cropRect() const
{
    return editing_ ? std::optional<graphics::Rect>(editing_->crop) : std::nullopt;
}

foundation::Status ImagePickerController::chooseCrop()
{
    if (!editing_) {
        return foundation::Status::failure("the picker is not editing a photo");
    }
    auto edited = ImageEditing::crop(*editing_->image, editing_->crop);
    if (!edited) {
        return edited.error();
    }
    // Built before cancelEditing, which releases editing_ and the image, file and crop it holds.
    ImagePickerInfo info{{ImagePickerInfoKey::originalImage, editing_->image},
                         {ImagePickerInfoKey::editedImage, *edited},
                         {ImagePickerInfoKey::cropRect, editing_->crop},
                         {ImagePickerInfoKey::imageURL, "file://" + editing_->file.string()}};
    cancelEditing();
    // The delegate is told only after the overlay has been removed.
    answer(std::move(info));
    return foundation::succeeded();
}

void ImagePickerController::cancelEditing()
{
    if (editing_) {
        // The overlay must be removed from the view hierarchy as well as released, since the root
        // view still holds it as a subview.
        editing_->overlay->removeFromSuperview();
        editing_.reset();
    }
}

} // namespace services
