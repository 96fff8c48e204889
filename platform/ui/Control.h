#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace ui {

// Control states as the platform numbers them; a state is a combination of these bits (normal is 0).
enum class ControlState : unsigned {
    normal = 0,
    highlighted = 1u << 0,
    disabled = 1u << 1,
    selected = 1u << 2
};

constexpr ControlState operator|(ControlState a, ControlState b)
{
    return static_cast<ControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasState(ControlState state, ControlState bit)
{
    return (static_cast<unsigned>(state) & static_cast<unsigned>(bit)) != 0;
}

enum class ControlEvent {
    touchDown,
    touchUpInside,
    touchUpOutside,
    touchCancel,
    valueChanged,
    editingDidBegin,
    editingChanged,
    editingDidEnd,
    editingDidEndOnExit,
};

/*
 * A view that turns touches into actions. It tracks a touch that starts on it: highlighted while the
 * finger is inside, touch-up-inside when the finger lifts inside (touch-up-outside otherwise). Actions
 * are functions registered per event and run in the order they were added; the sender is the control.
 * A disabled control takes touches (they do not fall through to what lies behind) but does nothing.
 */
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;
    std::string className() const override { return "Control"; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    ControlState state() const;
    bool isTracking() const { return tracking_; }

    void addTarget(Action action, ControlEvent event);
    void removeAllTargets(ControlEvent event);
    bool hasTargets(ControlEvent event) const;
    // Runs the actions registered for `event`.
    void sendActions(ControlEvent event);

    bool handlesOwnTaps() const override { return true; }
    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;

protected:
    // A change of enabled, highlighted or selected; redraws by default.
    virtual void stateDidChange() { setNeedsDisplay(); }
    bool touchIsInside(const Touches& touches) const;

private:
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool tracking_ = false;
    std::vector<std::pair<ControlEvent, Action>> targets_;
};

} // namespace ui
