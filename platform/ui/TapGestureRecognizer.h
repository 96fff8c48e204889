#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// A single tap: the finger goes down and comes up again without moving further than `allowableMovement`.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double allowableMovement = 10;

    static std::shared_ptr<TapGestureRecognizer> create(Action action = {});
    using GestureRecognizer::GestureRecognizer;

    std::string className() const override { return "TapGestureRecognizer"; }
    bool yieldsToControls() const override { return true; }

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;

private:
    graphics::Point start_;
};

} // namespace ui
