#pragma once

#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;

enum class GestureState { possible, began, changed, ended, cancelled, failed };

/*
 * Watches the touches that start in its view (or the view's subviews) and turns them into a gesture.
 * The window feeds it before the view sees the touches. Discrete gestures (tap) go straight from
 * possible to ended; continuous ones (pan) go through began and changed. Actions run at each of those
 * transitions, in the order they were added.
 */
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    virtual std::string className() const = 0;
    void addTarget(Action action);

    std::shared_ptr<View> view() const { return view_.lock(); }
    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // When recognized, the view stops receiving the touches (it gets touchesCancelled).
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // Discrete recognizers stand back when the touch starts on a control, which handles it itself.
    virtual bool yieldsToControls() const { return false; }

    // The centroid of the current touches (last touch once ended) in `view`'s coordinates.
    graphics::Point locationInView(const View* view) const;

    // Fed by the window.
    virtual void touchesBegan(const Touches& touches, const Event& event);
    virtual void touchesMoved(const Touches& touches, const Event& event);
    virtual void touchesEnded(const Touches& touches, const Event& event);
    virtual void touchesCancelled(const Touches& touches, const Event& event);
    // Back to possible once the touches are over (keeps what subclasses want readable afterwards).
    virtual void reset();
    bool isRecognizing() const;

protected:
    // Moves to `state` and runs the actions when the state is one that reports.
    void setState(GestureState state);
    const Touches& touches() const { return touches_; }

private:
    friend class View;
    void attach(std::weak_ptr<View> view) { view_ = std::move(view); }

    std::weak_ptr<View> view_;
    std::vector<Action> actions_;
    GestureState state_ = GestureState::possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    Touches touches_;
};

} // namespace ui
