#pragma once

#include "platform/ui/KeyPress.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ViewController;

/*
 * The root of what is on screen. It keeps the first responder and turns front-end input into touches,
 * one finger at a time:
 *
 * 1. A touch that begins lays the hierarchy out, then goes to the view under it (hit test). The gesture
 *    recognizers of that view and of its ancestors, nearest first, watch it; tap recognizers stand
 *    back when the touch starts on a view that handles its own taps (controls, text views).
 * 2. Each phase goes to the recognizers first. The first one to recognize makes the others fail; if it
 *    cancels touches in its view, the view gets touchesCancelled and no further phases.
 * 3. Otherwise the view gets the phase itself: controls track it and send touch-up-inside; other views
 *    pass it up the responder chain (superviews, then a controller that owns a root view).
 *
 * Typed text and keys go to the first responder when it takes text input; Ctrl+C, Ctrl+X and Ctrl+V
 * move its selection to and from the clipboard the front end gives the window.
 */
class Window : public View {
public:
    static std::shared_ptr<Window> create(graphics::Rect frame);
    explicit Window(graphics::Rect frame);

    std::string className() const override { return "Window"; }

    std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }

    // The screen the window shows and owns. Setting it puts its view under everything else in the
    // window, filling it, and makes it appear; the previous one disappears.
    std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // The last screen presented over the root (an alert, for one), or the root; null without a root.
    std::shared_ptr<ViewController> topViewController() const;

    // A touch at `location` (window coordinates). True when a view received it.
    bool sendTouch(TouchPhase phase, graphics::Point location);
    // A touch that begins and ends at `location`.
    void sendTap(graphics::Point location);
    // Where copied text goes and pasted text comes from.
    struct Clipboard {
        std::function<void(std::string)> write;
        std::function<std::optional<std::string>()> read;
    };
    void setClipboard(Clipboard clipboard) { clipboard_ = std::move(clipboard); }

    // Keyboard input for the first responder; false when it takes no text.
    bool typeText(const std::string& text);
    bool setMarkedText(const std::string& text);
    bool pressKey(KeyPress press);

private:
    friend class View;
    void deliver(TouchPhase phase);
    void failOthers(const GestureRecognizer& winner);
    void finishTouch();

    std::weak_ptr<View> firstResponder_;
    std::shared_ptr<Touch> touch_;
    std::shared_ptr<View> touchView_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    bool touchCancelledInView_ = false;
    std::shared_ptr<ViewController> rootViewController_;
    Clipboard clipboard_;
};

} // namespace ui
