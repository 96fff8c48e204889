/*
 * Sets up the logo generator screen. It registers its outlets and actions, pins the canvas and
 * controls in code, and turns a picked or shipped sample image into a gradient-tinted template
 * shown in the image view. Saving goes through the shared canvas-saving path, with an extra
 * console line on success.
 */
#include "generators/LogoGeneratorViewController.h"

#include "core/LayoutHelpers.h"
#include "generators/ImageGradientTint.h"
#include "platform/foundation/Console.h"
#include "platform/kits/AnimatableButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/Label.h"

void LogoGeneratorViewController::registerClass(ui::ClassRegistry& registry)
{
    // These names are the keys by which the interface description connects outlets and actions; a
    // name changed here no longer matches it.
    registry.addController<LogoGeneratorViewController>("LogoGeneratorViewController")
        .outlet("imageView", &LogoGeneratorViewController::imageView)
        .outlet("addImageButton", &LogoGeneratorViewController::addImageButton)
        .outlet("saveButton", &LogoGeneratorViewController::saveButton)
        .outlet("logoGeneratorTitleLabel", &LogoGeneratorViewController::logoGeneratorTitleLabel)
        .outlet("generatorView", &LogoGeneratorViewController::generatorView)
        .action("loadImageTapped:", &LogoGeneratorViewController::loadImageTapped)
        .action("applyButtonTapped:", &LogoGeneratorViewController::applyButtonTapped)
        .action("saveButtonTapped:", &LogoGeneratorViewController::saveButtonTapped);
}

void LogoGeneratorViewController::viewDidLoad()
{
    CanvasSavingViewController::viewDidLoad();
    // Only the key's presence is tested, not the stored bool; the banner branch writes nothing, so
    // the key stays absent after it.
    if (defaults->objectForKey(firstShowKey)) {
        defaults->setBool(false, firstShowKey);
    } else {
        notificationHelper.showBanner("Black or white png images",
                                      "Import only images with transparent backgrounds", 1);
    }
    // setupLayout dereferences every outlet it places, so each must be connected by the time the
    // view has loaded.
    setupLayout();
}

void LogoGeneratorViewController::setupLayout()
{
    auto& root = *view();

    // Pinned to all four root edges, the canvas and so the saved image take the root view's size.
    anchor(*generatorView, AnchorArguments{.top = root.topAnchor(),
                                           .left = root.leftAnchor(),
                                           .bottom = root.bottomAnchor(),
                                           .right = root.rightAnchor()});

    anchor(*logoGeneratorTitleLabel, AnchorArguments{.top = root.topAnchor(),
                                                     .left = root.leftAnchor(),
                                                     .right = root.rightAnchor(),
                                                     .paddingTop = 80,
                                                     .paddingLeft = 5,
                                                     .paddingRight = 5});

    centerXInSuperview(*imageView, 0);
    centerYInSuperview(*imageView, 0);
    anchor(*imageView, AnchorArguments{.width = 201, .height = 177});

    centerXInSuperview(*saveButton, 0);
    anchor(*saveButton,
           AnchorArguments{.bottom = root.bottomAnchor(), .paddingBottom = 22, .width = 70, .height = 70});

    // 40 points above the save button's top: 10 points of space above it.
    anchor(*addImageButton,
           AnchorArguments{.top = saveButton->topAnchor(), .paddingTop = -40, .width = 201, .height = 30});
    centerXInSuperview(*addImageButton, 0);
}

graphics::ImagePtr LogoGeneratorViewController::logoImage(const graphics::Image& image)
{
    // Only alpha reaches the tinted result, so a picture with no transparent pixels comes out as a
    // solid gradient rectangle.
    const auto templateImage = image.withRenderingMode(graphics::RenderingMode::alwaysTemplate);
    return gradientTinted(*templateImage, {graphics::Color::whiteColor(), graphics::Color::darkGrayColor()});
}

void LogoGeneratorViewController::loadImageTapped(const std::shared_ptr<ui::Responder>&)
{
    auto picker = services::ImagePickerController::create();
    // shared_from_this gives the base pointer, cast to the derived type setDelegate takes; it
    // needs the screen to be owned by a shared_ptr already.
    picker->setDelegate(std::static_pointer_cast<LogoGeneratorViewController>(shared_from_this()));
    picker->setAllowsEditing(true);
    picker->setSourceType(services::ImagePickerControllerSourceType::photoLibrary);
    present(picker, true);
}

void LogoGeneratorViewController::imagePickerController(services::ImagePickerController&,
                                                        const services::ImagePickerInfo& info)
{
    // The picture as the album holds it: the crop of the editing step is not what the user imports.
    if (auto image = services::imageForKey(info, services::ImagePickerInfoKey::originalImage)) {
        // Without an original image the view keeps what it showed, and the picker is still
        // dismissed below.
        imageView->setImage(logoImage(*image));
    }
    dismiss(true);
}

void LogoGeneratorViewController::applyButtonTapped(const std::shared_ptr<ui::Responder>&)
{
    // Both checks are needed: the lookup may come back empty, and what it holds may be null;
    // either way the shown image stays as it was.
    auto sample = ui::InterfaceLoader::current()->imageNamed(sampleImageName);
    if (!sample || !*sample) {
        return;
    }
    imageView->setImage(logoImage(**sample));
}

void LogoGeneratorViewController::saveButtonTapped(const std::shared_ptr<ui::Responder>&)
{
    saveWallpaper();
}

void LogoGeneratorViewController::savedImage(const graphics::ImagePtr& image,
                                             const std::optional<foundation::Error>& error)
{
    CanvasSavingViewController::savedImage(image, error);
    if (!error) {
        foundation::Console::print("Image Saved");
    }
}
