#pragma once

#include "generators/CanvasSavingViewController.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <memory>

class GradientLabel;

namespace kits {
class AnimatableButton;
class AnimatableTextField;
} // namespace kits

namespace ui {
class ActivityIndicator;
class Button;
class ClassRegistry;
} // namespace ui

/*
 * The text wallpaper generator: the user types into `generatorTextView`, asks to generate (the
 * generate button or Return in `textField`), and after a 3-second spinner the typed text
 * cross-dissolves into `specialLabel`, a gradient label on the full-screen canvas `screenshotView`;
 * the save button writes the canvas to the photo album. Editing first clears the placeholder text and,
 * 1.5 s later, fades the generate button in. Delayed work holds the screen until it has run.
 */
class WallpaperGeneratorViewController : public CanvasSavingViewController,
                                         public ui::TextFieldDelegate,
                                         public ui::TextViewDelegate {
public:
    static constexpr const char* placeholderText = "Enter your text here";
    static constexpr double revealDelay = 3.0;
    static constexpr double revealDuration = 3.0;
    static constexpr ui::AnimationOptions revealOptions = 0x500000;
    static constexpr double generateButtonFadeDelay = 1.5;
    static constexpr double generateButtonFadeDuration = 3.0;

    static void registerClass(ui::ClassRegistry& registry);

    // Outlets, connected by the interface description.
    ui::Outlet<GradientLabel> specialLabel;
    ui::Outlet<kits::AnimatableTextField> textField;
    ui::Outlet<kits::AnimatableButton> saveButton;
    ui::Outlet<ui::ActivityIndicator> activityIndicator;
    ui::Outlet<ui::View> screenshotView;
    ui::Outlet<ui::TextView> generatorTextView;
    ui::Outlet<ui::Button> generateButton;
    ui::Outlet<kits::AnimatableButton> generatorButton;

    std::shared_ptr<ui::View> canvasView() const override { return screenshotView.get(); }

    virtual void setupLayout();
    virtual void generateWallpaper();

    void viewDidLoad() override;
    void touchesBegan(const ui::Touches& touches, const ui::Event& event) override;
    void prepare(ui::StoryboardSegue& segue, const std::shared_ptr<ui::Responder>& sender) override;

    void generateTapped(const std::shared_ptr<ui::Responder>& sender);
    void saveButtonTapped(const std::shared_ptr<ui::Responder>& sender);

    bool textFieldShouldReturn(ui::TextField& textField) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;

private:
    std::shared_ptr<WallpaperGeneratorViewController> self();
    void reveal();
};
