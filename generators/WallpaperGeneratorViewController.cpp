/*
 * Runs the text wallpaper generator screen. It registers outlets and actions, pins its views in
 * code, and drives the generate flow: editing ends, the spinner starts and, after a delay, the
 * typed text cross-dissolves into the gradient label. Delayed blocks capture the strong pointer
 * from `self()`, and saving is inherited from the canvas-saving base.
 */
#include "generators/WallpaperGeneratorViewController.h"

#include "core/LayoutHelpers.h"
#include "generators/GradientLabel.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/kits/AnimatableButton.h"
#include "platform/kits/AnimatableTextField.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/StoryboardSegue.h"
#include "settings/SettingsViewController.h"

void WallpaperGeneratorViewController::registerClass(ui::ClassRegistry& registry)
{
    registry.addController<WallpaperGeneratorViewController>("WallpaperGeneratorViewController")
        .outlet("specialLabel", &WallpaperGeneratorViewController::specialLabel)
        .outlet("textField", &WallpaperGeneratorViewController::textField)
        .outlet("saveButton", &WallpaperGeneratorViewController::saveButton)
        .outlet("activityIndicator", &WallpaperGeneratorViewController::activityIndicator)
        .outlet("screenshotView", &WallpaperGeneratorViewController::screenshotView)
        .outlet("generatorTextView", &WallpaperGeneratorViewController::generatorTextView)
        .outlet("generateButton", &WallpaperGeneratorViewController::generateButton)
        .outlet("generatorButton", &WallpaperGeneratorViewController::generatorButton)
        .action("generateTapped:", &WallpaperGeneratorViewController::generateTapped)
        .action("saveButtonTapped:", &WallpaperGeneratorViewController::saveButtonTapped);
}

// The static cast is sound because this object is a WallpaperGeneratorViewController, and
// shared_from_this needs it to be owned by a shared_ptr already.
std::shared_ptr<WallpaperGeneratorViewController> WallpaperGeneratorViewController::self()
{
    return std::static_pointer_cast<WallpaperGeneratorViewController>(shared_from_this());
}

void WallpaperGeneratorViewController::viewDidLoad()
{
    CanvasSavingViewController::viewDidLoad();
    // The caret and the selection, on the dark canvas.
    generatorTextView->setTintColor(graphics::Color::whiteColor());
    setupLayout();
}

void WallpaperGeneratorViewController::setupLayout()
{
    auto& root = *view();

    // The text view's right edge lies 7 points inside the screen, mirroring its left edge.
    auto& textView = *generatorTextView;
    // Without this the view's autoresizing mask would add constraints of its own that conflict
    // with the four added below.
    textView.setTranslatesAutoresizingMaskIntoConstraints(false);
    textView.topAnchor().constraintEqualToAnchor(root.topAnchor(), 80)->setActive(true);
    textView.leftAnchor().constraintEqualToAnchor(root.leftAnchor(), 7)->setActive(true);
    textView.rightAnchor().constraintEqualToAnchor(root.rightAnchor(), -7)->setActive(true);
    textView.heightAnchor().constraintEqualToConstant(120)->setActive(true);

    centerXInSuperview(*generateButton, 0);
    // No padding: the button's top meets the text view's bottom, which lies 80 + 120 = 200 points
    // below the root's top.
    anchor(*generateButton, AnchorArguments{.top = textView.bottomAnchor(), .width = 81, .height = 30});

    centerXInSuperview(*activityIndicator, 0);
    // Right under the 30-point button, the spinner's top lies at 230 points.
    anchor(*activityIndicator,
           AnchorArguments{.top = generateButton->bottomAnchor(), .width = 80, .height = 80});

    centerXInSuperview(*saveButton, 0);
    anchor(*saveButton,
           AnchorArguments{.bottom = root.bottomAnchor(), .paddingBottom = 22, .width = 80, .height = 80});

    // Pinned to all four root edges, the canvas and so the saved image take the root view's size.
    anchor(*screenshotView, AnchorArguments{.top = root.topAnchor(),
                                            .left = root.leftAnchor(),
                                            .bottom = root.bottomAnchor(),
                                            .right = root.rightAnchor()});

    centerYInSuperview(*specialLabel, 0);
    anchor(*specialLabel, AnchorArguments{.left = screenshotView->leftAnchor(),
                                          .right = screenshotView->rightAnchor(),
                                          .paddingLeft = 10,
                                          .paddingRight = 10,
                                          .height = 200});

    // Its bottom sits 20 points up, 2 points lower than the save button's 22, and its left edge 7
    // points past the save button's right edge.
    anchor(*generatorButton, AnchorArguments{.left = saveButton->rightAnchor(),
                                             .bottom = root.bottomAnchor(),
                                             .paddingLeft = 7,
                                             .paddingBottom = 20,
                                             .width = 50,
                                             .height = 50});
}

void WallpaperGeneratorViewController::generateTapped(const std::shared_ptr<ui::Responder>&)
{
    generateWallpaper();
}

bool WallpaperGeneratorViewController::textFieldShouldReturn(ui::TextField&)
{
    generateWallpaper();
    return true;
}

void WallpaperGeneratorViewController::generateWallpaper()
{
    // Editing ends before the spinner starts, dismissing the keyboard; the text itself is read
    // only when reveal runs, revealDelay (3 s) later.
    view()->endEditing(true);
    activityIndicator->startAnimating();
    // The spinner started above is stopped only by reveal.
    dispatch::MainQueue::current().asyncAfter(revealDelay, [screen = self()] { screen->reveal(); });
}

// Each request reveals on its own, with the text the text view holds by then; the spinner stops as
// the first cross-dissolve begins, even when another request is still waiting.
void WallpaperGeneratorViewController::reveal()
{
    // Outlets may be null: without the label, only the spinner is stopped.
    auto label = specialLabel.get();
    if (label) {
        // The text is changed inside the transition block, so old and new text cross-dissolve over
        // revealDuration, 3 seconds.
        ui::View::transition(label, revealDuration, revealOptions, [this, label] {
            if (auto textView = generatorTextView.get()) {
                // Without the text view the label keeps its old text but is still redrawn.
                label->setText(textView->text());
            }
            label->drawRect(label->frame());
        });
    }
    if (auto spinner = activityIndicator.get()) {
        spinner->stopAnimating();
    }
}

void WallpaperGeneratorViewController::textViewDidBeginEditing(ui::TextView& textView)
{
    // Only the exact placeholder is cleared; any other text, even one that starts with it, is
    // kept.
    if (textView.text() == placeholderText) {
        textView.setText("");
    }
    // The fade waits 1.5 s and then animates alpha to 1 over 3 s, so the button is fully shown 4.5
    // s after editing begins; each begin schedules another fade.
    dispatch::MainQueue::current().asyncAfter(generateButtonFadeDelay, [screen = self()] {
        ui::View::animate(generateButtonFadeDuration, [screen] {
            if (auto button = screen->generateButton.get()) {
                button->setAlpha(1.0);
            }
        });
    });
}

void WallpaperGeneratorViewController::touchesBegan(const ui::Touches&, const ui::Event&)
{
    // endEditing on the root view ends editing in any of its subviews, the text view and text
    // field alike, dismissing the keyboard.
    view()->endEditing(true);
}

void WallpaperGeneratorViewController::saveButtonTapped(const std::shared_ptr<ui::Responder>&)
{
    saveWallpaper();
}

void WallpaperGeneratorViewController::prepare(ui::StoryboardSegue& segue,
                                               const std::shared_ptr<ui::Responder>&)
{
    // The transition to the logo generator hands nothing over.
    SettingsViewController::handOff(segue);
}
