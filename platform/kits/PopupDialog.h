#pragma once

#include "platform/graphics/Image.h"
#include "platform/kits/PopupDialogOptions.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kits {

class PopupDialogButton;
class PopupDialogContainerView;
class PopupDialogDefaultView;
class PopupDialogOverlayView;
class PopupDialogView;

/*
 * A modal dialog: a card with content (a title, a message and an image, or a hosted screen) and buttons
 * below it, over a blurred, tinted picture of the screen behind.
 *
 * 1. Presented like any screen (`present` on a view controller); it covers the screen without taking
 *    it away. The look comes from the process-wide appearances (PopupDialogDefaultView,
 *    PopupDialogContainerView, PopupDialogOverlayView, DefaultButton, CancelButton) as they stand when
 *    the dialog appears, so a change made later applies to later dialogs, not to this one.
 * 2. A tap on a button that dismisses on tap closes the dialog and then runs the button's action; other
 *    buttons run their action at once. Once closing has begun, taps on buttons are ignored, so an action
 *    runs once.
 * 3. With tap dismissal a tap beside the card closes the dialog; with pan dismissal dragging the card
 *    further than a quarter of its height (or flinging it) closes it, and a shorter drag lets it settle
 *    back. Neither runs a button action.
 * 4. The completion runs once, after the dialog has gone, however it was closed.
 */
class PopupDialog : public ui::ViewController {
public:
    using Completion = std::function<void()>;

    static constexpr double defaultPreferredWidth = 340;
    static constexpr double transitionDuration = ui::ViewController::presentationDuration;

    static std::shared_ptr<PopupDialog>
    create(std::string title, std::string message, graphics::ImagePtr image = nullptr,
           LayoutAxis buttonAlignment = LayoutAxis::vertical,
           PopupDialogTransitionStyle transitionStyle = PopupDialogTransitionStyle::bounceUp,
           double preferredWidth = defaultPreferredWidth, bool tapGestureDismissal = true,
           bool panGestureDismissal = true, bool hideStatusBar = false, Completion completion = {});
    static std::shared_ptr<PopupDialog>
    create(std::shared_ptr<ui::ViewController> viewController,
           LayoutAxis buttonAlignment = LayoutAxis::vertical,
           PopupDialogTransitionStyle transitionStyle = PopupDialogTransitionStyle::bounceUp,
           double preferredWidth = defaultPreferredWidth, bool tapGestureDismissal = true,
           bool panGestureDismissal = true, bool hideStatusBar = false, Completion completion = {});

    std::string className() const override { return "PopupDialog"; }
    // The dialog's title, or the hosted screen's when it hosts one.
    std::string title() const override { return hosted_ ? hosted_->title() : title_; }

    void addButton(std::shared_ptr<PopupDialogButton> button);
    // In the order given, after any added before.
    void addButtons(const std::vector<std::shared_ptr<PopupDialogButton>>& buttons);
    const std::vector<std::shared_ptr<PopupDialogButton>>& buttons() const { return buttons_; }

    // The hosted screen, or null for a dialog with a title, message and image.
    const std::shared_ptr<ui::ViewController>& viewController() const { return hosted_; }
    LayoutAxis buttonAlignment() const { return buttonAlignment_; }
    PopupDialogTransitionStyle transitionStyle() const { return transitionStyle_; }
    double preferredWidth() const { return preferredWidth_; }
    bool tapGestureDismissal() const { return tapGestureDismissal_; }
    bool panGestureDismissal() const { return panGestureDismissal_; }
    // Whether the status bar is hidden while the dialog shows.
    bool hideStatusBar() const { return hideStatusBar_; }

    // The views, loading them if needed.
    std::shared_ptr<PopupDialogView> dialogView();
    std::shared_ptr<PopupDialogOverlayView> overlayView();
    std::shared_ptr<PopupDialogContainerView> containerView();
    // Null when the dialog hosts a screen.
    std::shared_ptr<PopupDialogDefaultView> defaultView();

    // Closes the dialog as a tap beside it would (animated), then runs `then` and the completion.
    void close(Completion then = {});

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    std::vector<std::shared_ptr<ui::ViewController>> appearanceChildren() const override;

private:
    PopupDialog(std::string title, std::string message, graphics::ImagePtr image,
                std::shared_ptr<ui::ViewController> viewController, LayoutAxis buttonAlignment,
                PopupDialogTransitionStyle transitionStyle, double preferredWidth, bool tapGestureDismissal,
                bool panGestureDismissal, bool hideStatusBar, Completion completion);
    template <typename... Args> static std::shared_ptr<PopupDialog> make(Args&&... args);

    void applyAppearance();
    void buttonTapped(PopupDialogButton& button);
    void handlePan(double translation, double velocity, bool ended);
    // The container's frame where a transition starts or ends.
    graphics::Rect offScreenFrame(const graphics::Rect& resting) const;

    std::string title_;
    std::string message_;
    graphics::ImagePtr image_;
    std::shared_ptr<ui::ViewController> hosted_;
    LayoutAxis buttonAlignment_;
    PopupDialogTransitionStyle transitionStyle_;
    double preferredWidth_;
    bool tapGestureDismissal_;
    bool panGestureDismissal_;
    bool hideStatusBar_;
    Completion completion_;

    std::vector<std::shared_ptr<PopupDialogButton>> buttons_;
    std::shared_ptr<PopupDialogDefaultView> defaultView_;
    bool closing_ = false;
};

} // namespace kits
