#pragma once

#include "platform/ui/GestureRecognizer.h"

#include <deque>

namespace ui {

/*
 * A drag. It begins once the finger has moved `hysteresis` points from where it went down; from then on
 * the translation is the finger's movement since it went down (plus what `setTranslation` set). The
 * translation keeps its last value after the drag ends, until the next drag begins, so code running
 * while content settles can still ask which way the user moved.
 */
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double hysteresis = 10;

    static std::shared_ptr<PanGestureRecognizer> create(Action action = {});
    using GestureRecognizer::GestureRecognizer;

    std::string className() const override { return "PanGestureRecognizer"; }

    // Views here have no rotation or scale, so the vector is the same in every view; `view` is kept for
    // the platform's signature.
    graphics::Point translationInView(const View* view) const;
    void setTranslation(graphics::Point translation, const View* view);
    // Points per second over the last moments of movement; zero once the finger rested.
    graphics::Point velocityInView(const View* view) const;

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;

private:
    struct Sample {
        graphics::Point location;
        double time;
    };
    void record(const Touch& touch);

    graphics::Point down_;        // where the finger went down, in the window
    graphics::Point origin_;      // the finger location that counts as translation zero
    graphics::Point translation_; // last reported translation
    std::deque<Sample> samples_;
};

} // namespace ui
