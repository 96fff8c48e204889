/*
 * Builds and drives a modal dialog controller around a PopupDialogView whose container holds
 * either a PopupDialogDefaultView or a hosted controller's view, with the buttons below it. The
 * factories construct the dialog behind a shared_ptr; loadView and viewDidLoad build the views and
 * attach tap and pan recognizers. Each viewWillAppear reads the process-wide appearances again and
 * animates the container in from offScreenFrame, and viewWillDisappear animates it back out.
 * Button taps lead to close and/or performAction, overlay taps lead to close, and pans either
 * close or settle back. The closing_ flag, set by close, turns later taps and pans into no-ops,
 * and viewDidDisappear takes out the completion and runs it.
 */
#include "platform/kits/PopupDialog.h"

#include "platform/kits/PopupDialogButton.h"
#include "platform/kits/PopupDialogContainerView.h"
#include "platform/kits/PopupDialogDefaultView.h"
#include "platform/kits/PopupDialogOverlayView.h"
#include "platform/kits/PopupDialogView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace kits {

namespace {

// A drag released faster than this (points per second) throws the dialog away.
constexpr double flingVelocity = 1000;
// Duration given to ui::View::animate when a released drag that is too short springs the card
// back.
constexpr double settleDuration = 0.2;

} // namespace

template <typename... Args> std::shared_ptr<PopupDialog> PopupDialog::make(Args&&... args)
{
    // Uses new because the constructor is private and make_shared cannot reach it. The dialog must
    // live in a shared_ptr because addButton, viewDidLoad, close and buttonTapped call
    // shared_from_this.
    auto dialog = std::shared_ptr<PopupDialog>(new PopupDialog(std::forward<Args>(args)...));
    if (dialog->hosted_) {
        dialog->addChild(dialog->hosted_);
    }
    return dialog;
}

std::shared_ptr<PopupDialog> PopupDialog::create(std::string title, std::string message,
                                                 graphics::ImagePtr image, LayoutAxis buttonAlignment,
                                                 PopupDialogTransitionStyle transitionStyle,
                                                 double preferredWidth, bool tapGestureDismissal,
                                                 bool panGestureDismissal, bool hideStatusBar,
                                                 Completion completion)
{
    // The null view controller makes viewDidLoad build a PopupDialogDefaultView from the title,
    // message and image.
    return make(std::move(title), std::move(message), std::move(image), nullptr, buttonAlignment,
                transitionStyle, preferredWidth, tapGestureDismissal, panGestureDismissal, hideStatusBar,
                std::move(completion));
}

std::shared_ptr<PopupDialog> PopupDialog::create(std::shared_ptr<ui::ViewController> viewController,
                                                 LayoutAxis buttonAlignment,
                                                 PopupDialogTransitionStyle transitionStyle,
                                                 double preferredWidth, bool tapGestureDismissal,
                                                 bool panGestureDismissal, bool hideStatusBar,
                                                 Completion completion)
{
    // Title, message and image are left empty, so title() and the content come from the hosted
    // controller.
    return make(std::string(), std::string(), nullptr, std::move(viewController), buttonAlignment,
                transitionStyle, preferredWidth, tapGestureDismissal, panGestureDismissal, hideStatusBar,
                std::move(completion));
}

// A non-finite or non-positive preferredWidth falls back to defaultPreferredWidth: 0, -5 or NaN
// become 340, while 280 is kept.
PopupDialog::PopupDialog(std::string title, std::string message, graphics::ImagePtr image,
                         std::shared_ptr<ui::ViewController> viewController, LayoutAxis buttonAlignment,
                         PopupDialogTransitionStyle transitionStyle, double preferredWidth,
                         bool tapGestureDismissal, bool panGestureDismissal, bool hideStatusBar,
                         Completion completion)
    : title_(std::move(title)), message_(std::move(message)), image_(std::move(image)),
      hosted_(std::move(viewController)), buttonAlignment_(buttonAlignment),
      transitionStyle_(transitionStyle),
      preferredWidth_(std::isfinite(preferredWidth) && preferredWidth > 0 ? preferredWidth
                                                                          : defaultPreferredWidth),
      tapGestureDismissal_(tapGestureDismissal), panGestureDismissal_(panGestureDismissal),
      hideStatusBar_(hideStatusBar), completion_(std::move(completion))
{
    // The presenting screen stays underneath the dialog, and applyAppearance uses its view as the
    // overlay's backdrop.
    setModalPresentationStyle(ui::ModalPresentationStyle::overFullScreen);
}

void PopupDialog::addButton(std::shared_ptr<PopupDialogButton> button)
{
    // A null button is ignored and never reaches buttons_.
    if (!button) {
        return;
    }
    // The handler holds the dialog weakly because the dialog owns the button through buttons_. A
    // tap that arrives after the dialog is gone does nothing.
    std::weak_ptr<PopupDialog> weakSelf = std::static_pointer_cast<PopupDialog>(shared_from_this());
    button->setTapHandler([weakSelf](PopupDialogButton& tapped) {
        if (auto self = weakSelf.lock()) {
            self->buttonTapped(tapped);
        }
    });
    buttons_.push_back(std::move(button));
    // Before the view loads, viewDidLoad hands the whole list to the container. After it loads,
    // the container is given the full list again here, new button included.
    if (isViewLoaded()) {
        containerView()->setButtons(buttons_, buttonAlignment_);
    }
}

void PopupDialog::addButtons(const std::vector<std::shared_ptr<PopupDialogButton>>& buttons)
{
    for (const auto& button : buttons) {
        addButton(button);
    }
}

std::shared_ptr<PopupDialogView> PopupDialog::dialogView()
{
    // The cast holds because loadView installs a PopupDialogView as the root.
    return std::static_pointer_cast<PopupDialogView>(view());
}

std::shared_ptr<PopupDialogOverlayView> PopupDialog::overlayView()
{
    return dialogView()->overlayView();
}

std::shared_ptr<PopupDialogContainerView> PopupDialog::containerView()
{
    return dialogView()->containerView();
}

std::shared_ptr<PopupDialogDefaultView> PopupDialog::defaultView()
{
    // Loading is forced because defaultView_ is only set in viewDidLoad. It stays null for a
    // hosted dialog.
    loadViewIfNeeded();
    return defaultView_;
}

void PopupDialog::loadView()
{
    // The root fills the current screen bounds, and the preferred width goes to PopupDialogView
    // for the card.
    auto root = PopupDialogView::create(preferredWidth_);
    root->setFrame(ui::ScreenProfile::current().bounds());
    setView(root);
}

void PopupDialog::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto root = dialogView();
    std::shared_ptr<ui::View> content;
    // A hosted controller supplies its own view as content; otherwise a default view is built from
    // the stored title, message and image.
    if (hosted_) {
        content = hosted_->view();
    } else {
        defaultView_ = PopupDialogDefaultView::create(title_, message_, image_);
        content = defaultView_;
    }
    root->containerView()->setContentView(content);
    // Installs the buttons added before loading.
    root->containerView()->setButtons(buttons_, buttonAlignment_);

    // The recognizers live on views the dialog owns, so capturing the dialog strongly would make a
    // cycle.
    std::weak_ptr<PopupDialog> weakSelf = std::static_pointer_cast<PopupDialog>(shared_from_this());
    if (tapGestureDismissal_) {
        root->overlayView()->addGestureRecognizer(
            ui::TapGestureRecognizer::create([weakSelf](ui::GestureRecognizer& tap) {
                auto self = weakSelf.lock();
                // Only an ended tap closes, and close itself ignores repeats.
                if (self && tap.state() == ui::GestureState::ended) {
                    self->close();
                }
            }));
    }
    if (panGestureDismissal_) {
        root->containerView()->addGestureRecognizer(
            ui::PanGestureRecognizer::create([weakSelf](ui::GestureRecognizer& gesture) {
                auto self = weakSelf.lock();
                if (!self) {
                    return;
                }
                auto& pan = static_cast<ui::PanGestureRecognizer&>(gesture);
                const auto state = pan.state();
                // A cancelled or failed pan counts as a release with zero translation and
                // velocity. Neither threshold in handlePan is passed, so the card settles back.
                if (state == ui::GestureState::cancelled || state == ui::GestureState::failed) {
                    self->handlePan(0, 0, true);
                } else {
                    // Only the vertical translation and velocity are used.
                    self->handlePan(pan.translationInView(nullptr).y, pan.velocityInView(nullptr).y,
                                    state == ui::GestureState::ended);
                }
            }));
    }
}

void PopupDialog::applyAppearance()
{
    // Each appearance is read now, when the dialog is about to show. Edits made after this point
    // reach only later dialogs.
    auto root = dialogView();
    if (defaultView_) {
        defaultView_->applyAppearance(PopupDialogDefaultView::appearance());
    }
    root->containerView()->applyAppearance(PopupDialogContainerView::appearance());
    for (const auto& button : buttons_) {
        button->applyAppearance();
    }
    root->overlayView()->applyAppearance(PopupDialogOverlayView::appearance());
    std::shared_ptr<ui::View> backdrop;
    // The backdrop is the presenter's view if it is loaded, and null otherwise.
    if (auto presenter = presentingViewController()) {
        backdrop = presenter->viewIfLoaded();
    }
    root->overlayView()->setBackdrop(backdrop);
}

graphics::Rect PopupDialog::offScreenFrame(const graphics::Rect& resting) const
{
    // Uses the screen bounds when the root view isn't loaded yet.
    const auto root = viewIfLoaded();
    const auto area = root ? root->bounds() : ui::ScreenProfile::current().bounds();
    // With an area 800 high and the card resting at y 300 to 500: bounceUp offsets it by 500,
    // putting its top at the bottom edge (800 to 1000). bounceDown offsets it by -500, putting its
    // bottom at the top edge (-200 to 0). zoomIn insets it by a quarter of its width and height.
    switch (transitionStyle_) {
    case PopupDialogTransitionStyle::bounceUp:
        return resting.offsetBy(0, area.maxY() - resting.minY());
    case PopupDialogTransitionStyle::bounceDown:
        return resting.offsetBy(0, area.minY() - resting.maxY());
    case PopupDialogTransitionStyle::zoomIn:
        return resting.insetBy(resting.width() / 4, resting.height() / 4);
    case PopupDialogTransitionStyle::fadeIn:
        break;
    }
    // fadeIn leaves the frame where it rests.
    return resting;
}

void PopupDialog::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // The appearance is applied again on every appearance. The pan offset is then cleared so an
    // earlier drag doesn't carry over, and layout is forced so the frame captured below is the
    // resting one.
    applyAppearance();
    auto root = dialogView();
    root->setPanOffset(0);
    root->layoutIfNeeded();
    // Without animation the dialog simply appears at rest.
    if (!animated) {
        return;
    }
    auto overlay = root->overlayView();
    auto container = root->containerView();
    // The resting frame is captured first, then the card is moved off; the animation brings it
    // back.
    const auto resting = container->frame();
    overlay->setAlpha(0);
    container->setFrame(offScreenFrame(resting));
    // fadeIn and zoomIn also fade the card in, while the bounce styles only slide it.
    const bool fades = transitionStyle_ == PopupDialogTransitionStyle::fadeIn ||
                       transitionStyle_ == PopupDialogTransitionStyle::zoomIn;
    if (fades) {
        container->setAlpha(0);
    }
    ui::View::animate(transitionDuration, 0, ui::animationCurveEaseOut, [&] {
        overlay->setAlpha(1);
        container->setFrame(resting);
        container->setAlpha(1);
    });
}

void PopupDialog::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    if (!animated) {
        return;
    }
    auto root = dialogView();
    auto overlay = root->overlayView();
    auto container = root->containerView();
    // The exit mirrors the entry: the overlay fades and the card moves to offScreenFrame of where
    // it stands now.
    const auto target = offScreenFrame(container->frame());
    const bool fades = transitionStyle_ == PopupDialogTransitionStyle::fadeIn ||
                       transitionStyle_ == PopupDialogTransitionStyle::zoomIn;
    ui::View::animate(transitionDuration, 0, ui::animationCurveEaseIn, [&] {
        overlay->setAlpha(0);
        container->setFrame(target);
        if (fades) {
            container->setAlpha(0);
        }
    });
}

void PopupDialog::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    if (completion_) {
        // The completion is moved out and the member explicitly cleared, since a moved-from
        // std::function has an unspecified state. This way the completion runs at most once, even
        // if the view disappears again.
        auto completion = std::move(completion_);
        completion_ = nullptr;
        completion();
    }
}

std::vector<std::shared_ptr<ui::ViewController>> PopupDialog::appearanceChildren() const
{
    if (hosted_) {
        // Only a hosted controller is reported as an appearance child; a default dialog reports
        // none.
        return {hosted_};
    }
    return {};
}

void PopupDialog::close(Completion then)
{
    // closing_ is set once here and not cleared in this file. Repeated close calls, button taps
    // and pans after it all return early.
    if (closing_) {
        return;
    }
    closing_ = true;
    // Capturing self keeps the dialog alive until the dismissal's callback has run and been
    // released.
    auto self = std::static_pointer_cast<PopupDialog>(shared_from_this());
    dismiss(true, [self, then = std::move(then)] {
        if (then) {
            then();
        }
    });
}

void PopupDialog::buttonTapped(PopupDialogButton& button)
{
    if (closing_) {
        return;
    }
    // held keeps the button alive for an action that runs after the dialog has gone.
    auto held = std::static_pointer_cast<PopupDialogButton>(button.shared_from_this());
    // A dismissing button runs its action in close's callback, after the dismissal. Any other
    // button runs its action now and leaves the dialog open.
    if (button.dismissOnTap()) {
        close([held] { held->performAction(); });
    } else {
        held->performAction();
    }
}

void PopupDialog::handlePan(double translation, double velocity, bool ended)
{
    if (closing_) {
        return;
    }
    auto root = dialogView();
    // While dragging, the card just follows the finger's vertical translation.
    if (!ended) {
        root->setPanOffset(translation);
        return;
    }
    const double height = root->containerView()->frame().height();
    // Uses absolute values, so drags in either direction count. With a card 200 high, a 60 drag
    // passes the 50 limit and closes. A 40 drag at 500 settles back, and a 40 drag at -1200 closes
    // as a fling.
    if (std::abs(translation) > height / 4 || std::abs(velocity) > flingVelocity) {
        close();
        return;
    }
    // The short drag settles back by animating the pan offset to zero and laying out inside the
    // animation.
    ui::View::animate(settleDuration, 0, ui::animationCurveEaseOut, [&] {
        root->setPanOffset(0);
        root->layoutIfNeeded();
    });
}

} // namespace kits
