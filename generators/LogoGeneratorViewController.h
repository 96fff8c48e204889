#pragma once

#include "generators/CanvasSavingViewController.h"
#include "platform/services/ImagePickerController.h"
#include "platform/ui/Outlet.h"

#include <memory>
#include <optional>

namespace kits {
class AnimatableButton;
}

namespace ui {
class Button;
class ClassRegistry;
class ImageView;
class Label;
} // namespace ui

/*
 * The logo wallpaper generator: an image picked from the photo album (the whole picture, never the
 * picker's crop) or the shipped sample "fourLeafClover.png" becomes a template and is painted with a
 * vertical gradient, white at the bottom to dark grey at the top, in `imageView` on the canvas
 * `generatorView`; saving writes the canvas to the photo album. Every load shows a hint banner unless
 * "logoGeneratorFirstShow" holds a value, which then becomes false.
 */
class LogoGeneratorViewController : public CanvasSavingViewController,
                                    public services::ImagePickerControllerDelegate {
public:
    static constexpr const char* firstShowKey = "logoGeneratorFirstShow";
    static constexpr const char* sampleImageName = "fourLeafClover.png";

    static void registerClass(ui::ClassRegistry& registry);

    // Outlets, connected by the interface description.
    ui::Outlet<ui::ImageView> imageView;
    ui::Outlet<ui::Button> addImageButton;
    ui::Outlet<kits::AnimatableButton> saveButton;
    ui::Outlet<ui::Label> logoGeneratorTitleLabel;
    ui::Outlet<ui::View> generatorView;

    std::shared_ptr<ui::View> canvasView() const override { return generatorView.get(); }

    virtual void setupLayout();

    void viewDidLoad() override;

    void loadImageTapped(const std::shared_ptr<ui::Responder>& sender);
    void applyButtonTapped(const std::shared_ptr<ui::Responder>& sender);
    void saveButtonTapped(const std::shared_ptr<ui::Responder>& sender);

    // Cancelling is left to the picker's own handling: it goes away and the shown image stays.
    void imagePickerController(services::ImagePickerController& picker,
                               const services::ImagePickerInfo& info) override;

    // The canvas save's answer, and on success the console line "Image Saved" after the banner.
    void savedImage(const graphics::ImagePtr& image, const std::optional<foundation::Error>& error) override;

    // `image` as a template painted white at the bottom to dark grey at the top.
    static graphics::ImagePtr logoImage(const graphics::Image& image);
};
