/*
 * Switches the window's root view controller, routes single-finger touches through gesture
 * recognizers to the hit view, and sends keyboard and clipboard input to the first responder. A
 * touch's state lives in touch_, touchView_, recognizers_ and touchCancelledInView_. sendTouch
 * fills it on began, deliver hands each phase to the recognizers and then to the view, and
 * finishTouch empties it after ended or cancelled. The window must be owned by a shared_ptr, since
 * touches and the root controller reach it through shared_from_this.
 */
#include "platform/ui/Window.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace ui {

std::shared_ptr<Window> Window::create(graphics::Rect frame)
{
    return std::make_shared<Window>(frame);
}

Window::Window(graphics::Rect frame) : View(frame) {}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    // Setting the same controller again does nothing, so it neither disappears nor reappears.
    if (controller == rootViewController_) {
        return;
    }
    // The member is emptied first, so the window has no root while the old controller disappears.
    // The old view is removed only if it is still a direct subview of this window.
    if (auto previous = std::move(rootViewController_)) {
        if (auto view = previous->viewIfLoaded(); view && view->superview().get() == this) {
            view->removeFromSuperview();
        }
        previous->beginAppearanceTransition(false, false);
        previous->endAppearanceTransition();
    }
    rootViewController_ = std::move(controller);
    if (rootViewController_) {
        rootViewController_->showInWindow(std::static_pointer_cast<Window>(shared_from_this()));
    }
}

std::shared_ptr<ViewController> Window::topViewController() const
{
    return rootViewController_ ? rootViewController_->topPresentedViewController() : nullptr;
}

namespace {

// True when a view between `hit` (included) and `owner` (excluded) handles its own taps.
bool tapBelongsToView(const std::shared_ptr<View>& hit, const View& owner)
{
    // Starts at the hit view but stops before the recognizer's own view. So a recognizer attached
    // to the control that was hit is still kept.
    for (auto view = hit; view && view.get() != &owner; view = view->superview()) {
        if (view->handlesOwnTaps()) {
            return true;
        }
    }
    return false;
}

} // namespace

bool Window::sendTouch(TouchPhase phase, graphics::Point location)
{
    const double now = dispatch::MainQueue::current().now();
    if (phase == TouchPhase::began) {
        // Delivering cancelled ends in finishTouch, so the old state is empty before the new touch
        // is set up.
        if (touch_) {
            // A new finger while one is down: the old gesture is abandoned.
            touch_->update(TouchPhase::cancelled, touch_->locationInWindow(), now);
            deliver(TouchPhase::cancelled);
        }
        // Laying out first makes the hit test use current frames.
        layoutIfNeeded();
        auto hit = hitTest(convertPointFromView(location, nullptr));
        // With nothing hit, no touch is kept, and later phases return false until the next began.
        if (!hit) {
            return false;
        }
        touch_ =
            std::make_shared<Touch>(std::static_pointer_cast<Window>(shared_from_this()), hit, location, now);
        touchView_ = hit;
        touchCancelledInView_ = false;
        recognizers_.clear();
        // Walks from the hit view to the root, so recognizers are ordered nearest first. Example:
        // a yielding tap recognizer on a table view is skipped when a button inside the table is
        // hit.
        for (auto view = hit; view; view = view->superview()) {
            for (const auto& recognizer : view->gestureRecognizers()) {
                if (!recognizer->isEnabled() ||
                    (recognizer->yieldsToControls() && tapBelongsToView(hit, *view))) {
                    continue;
                }
                // Clears anything left over from an earlier touch.
                recognizer->reset();
                recognizers_.push_back(recognizer);
            }
        }
        deliver(TouchPhase::began);
        return true;
    }
    if (!touch_) {
        return false;
    }
    // Later phases go to the view hit at began, wherever the finger is now.
    touch_->update(phase, location, now);
    deliver(phase);
    return true;
}

void Window::sendTap(graphics::Point location)
{
    // The ended phase is sent only if began found a view.
    if (sendTouch(TouchPhase::began, location)) {
        sendTouch(TouchPhase::ended, location);
    }
}

void Window::deliver(TouchPhase phase)
{
    // Keep everything alive through the callbacks, which may change the hierarchy.
    auto touch = touch_;
    auto view = touchView_;
    auto recognizers = recognizers_;
    const Touches touches{touch};
    const Event event{touch->timestamp(), touches};

    for (const auto& recognizer : recognizers) {
        const auto before = recognizer->state();
        // A recognizer cancelled by failOthers earlier in this loop is skipped when its turn
        // comes, provided the cancellation leaves it in one of these states.
        if (before == GestureState::failed || before == GestureState::cancelled ||
            before == GestureState::ended) {
            continue;
        }
        switch (phase) {
        case TouchPhase::began:
            recognizer->touchesBegan(touches, event);
            break;
        case TouchPhase::moved:
        case TouchPhase::stationary:
            recognizer->touchesMoved(touches, event);
            break;
        case TouchPhase::ended:
            recognizer->touchesEnded(touches, event);
            break;
        case TouchPhase::cancelled:
            recognizer->touchesCancelled(touches, event);
            break;
        }
        const auto after = recognizer->state();
        // Counts only the step out of possible made during this call, so a recognizer that has
        // already begun does not win again.
        const bool recognized = before == GestureState::possible &&
                                (after == GestureState::began || after == GestureState::ended);
        if (recognized) {
            failOthers(*recognizer);
            // The flag makes the view get touchesCancelled only once, and it keeps every later
            // phase from reaching the view.
            if (recognizer->cancelsTouchesInView() && !touchCancelledInView_) {
                touchCancelledInView_ = true;
                view->touchesCancelled(touches, event);
            }
        }
    }

    // In the phase where a recognizer cancels the view's touches, the view gets only
    // touchesCancelled, not this phase as well.
    if (!touchCancelledInView_) {
        switch (phase) {
        case TouchPhase::began:
            view->touchesBegan(touches, event);
            break;
        case TouchPhase::moved:
        case TouchPhase::stationary:
            view->touchesMoved(touches, event);
            break;
        case TouchPhase::ended:
            view->touchesEnded(touches, event);
            break;
        case TouchPhase::cancelled:
            view->touchesCancelled(touches, event);
            break;
        }
    }
    // Runs even when the view was cut off, so the next began starts clean.
    if (phase == TouchPhase::ended || phase == TouchPhase::cancelled) {
        finishTouch();
    }
}

void Window::failOthers(const GestureRecognizer& winner)
{
    for (const auto& other : recognizers_) {
        if (other.get() != &winner && other->state() == GestureState::possible) {
            // Losing recognizers are cancelled with no touches and an empty event.
            other->touchesCancelled({}, Event{});
        }
    }
}

void Window::finishTouch()
{
    for (const auto& recognizer : recognizers_) {
        // Recognizers still undecided at the end are cancelled, then every recognizer is reset.
        if (recognizer->state() == GestureState::possible) {
            recognizer->touchesCancelled({}, Event{});
        }
        recognizer->reset();
    }
    recognizers_.clear();
    touch_.reset();
    touchView_.reset();
    touchCancelledInView_ = false;
}

bool Window::typeText(const std::string& text)
{
    // A null first responder and one that takes no text both give false.
    auto* input = dynamic_cast<TextInput*>(firstResponder().get());
    if (!input) {
        return false;
    }
    input->insertText(text);
    return true;
}

bool Window::setMarkedText(const std::string& text)
{
    auto* input = dynamic_cast<TextInput*>(firstResponder().get());
    if (!input) {
        return false;
    }
    input->setMarkedText(text);
    return true;
}

bool Window::pressKey(KeyPress press)
{
    auto* input = dynamic_cast<TextInput*>(firstResponder().get());
    if (!input) {
        return false;
    }
    // Only c, x and v with control are clipboard keys. Any other key, with or without control,
    // goes to the input.
    const bool clipboardKey =
        press.control && (press.key == Key::c || press.key == Key::x || press.key == Key::v);
    if (!clipboardKey) {
        input->pressKey(press);
    } else if (press.key == Key::v) {
        // Ctrl+V without a reader, or with a reader that returns nothing, inserts nothing but
        // still counts as handled.
        if (auto text = clipboard_.read ? clipboard_.read() : std::nullopt) {
            input->insertText(*text);
        }
    } else if (clipboard_.write) {
        // Without a clipboard a cut would lose the text, so it is left alone.
        if (auto text = press.key == Key::c ? input->copy() : input->cut()) {
            clipboard_.write(std::move(*text));
        }
    }
    // True even when a clipboard key did nothing, because the first responder does take text.
    return true;
}

} // namespace ui
