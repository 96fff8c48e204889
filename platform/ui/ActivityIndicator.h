#pragma once

#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorStyle { medium, large };

/*
 * A spinner. While animating it draws its spokes turned by the main queue's clock, one spoke further
 * every twelfth of a turn (`clockStep`), and the front ends draw it again as that step moves on. It posts
 * no ticks of its own: a spinner that never stops must not keep a virtual clock busy. Hidden while
 * stopped when `hidesWhenStopped` is set (the default).
 */
class ActivityIndicator : public View {
public:
    static std::shared_ptr<ActivityIndicator>
    create(ActivityIndicatorStyle style = ActivityIndicatorStyle::medium);
    explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::medium);
    std::string className() const override { return "ActivityIndicator"; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    graphics::Color color() const { return color_; }
    void setColor(graphics::Color color);

    graphics::Size intrinsicContentSize() const override;
    std::optional<graphics::Rect> drawingBounds() const override { return bounds(); }
    // The lit spoke follows the clock.
    std::optional<std::int64_t> clockStep() const override;

protected:
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override;

private:
    ActivityIndicatorStyle style_;
    graphics::Color color_ = graphics::Color::grayColor();
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

} // namespace ui
