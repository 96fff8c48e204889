/*
 * Draws a twelve-spoke spinner whose brightest spoke follows the main queue's clock, and reports a
 * clock step so front ends know when to draw it again. positionNow turns the clock into whole
 * turns and a lead spoke; clockStep and draw both use it, so a redraw prompted by a new step draws
 * the spoke that made it. Starting, stopping and the setters only change state, visibility and ask
 * for a redraw; nothing here schedules work on the queue.
 */
#include "platform/ui/ActivityIndicator.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>
#include <numbers>

namespace ui {

namespace {

constexpr int spokes = 12;
constexpr double turnsPerSecond = 1;

struct SpinnerPosition {
    std::int64_t turns;
    int lead; // the spoke drawn brightest
};

SpinnerPosition positionNow()
{
    // At one turn a second, a clock of 2.5 gives 2.5 turns: whole 2 and lead floor(0.5 * 12) = 6.
    const double turns = dispatch::MainQueue::current().now() * turnsPerSecond;
    const double whole = std::floor(turns);
    // The modulo keeps lead within 0 to 11 should the fraction times twelve round up to 12.
    return {static_cast<std::int64_t>(whole),
            static_cast<int>(std::floor((turns - whole) * spokes)) % spokes};
}

} // namespace

std::shared_ptr<ActivityIndicator> ActivityIndicator::create(ActivityIndicatorStyle style)
{
    return std::make_shared<ActivityIndicator>(style);
}

// Starts with an empty frame, then takes its intrinsic size (20 by 20 for medium); it is hidden
// because it is not yet animating.
ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style) : View(graphics::Rect{}), style_(style)
{
    const auto size = intrinsicContentSize();
    setFrame({0, 0, size.width, size.height});
    // A spinner never takes touches; they go to whatever lies beneath.
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicator::startAnimating()
{
    if (animating_) {
        return;
    }
    animating_ = true;
    setHidden(false);
    setNeedsDisplay();
}

void ActivityIndicator::stopAnimating()
{
    if (!animating_) {
        return;
    }
    animating_ = false;
    if (hidesWhenStopped_) {
        setHidden(true);
    }
    setNeedsDisplay();
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    if (hides == hidesWhenStopped_) {
        return;
    }
    hidesWhenStopped_ = hides;
    // The flag decides visibility only while stopped; a running spinner stays shown.
    if (!animating_) {
        setHidden(hides);
    }
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle style)
{
    if (style == style_) {
        return;
    }
    style_ = style;
    // The two styles have different sizes, so layout must ask again.
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void ActivityIndicator::setColor(graphics::Color color)
{
    if (color == color_) {
        return;
    }
    color_ = color;
    setNeedsDisplay();
}

std::optional<std::int64_t> ActivityIndicator::clockStep() const
{
    // A stopped spinner has no step, so the clock moving on draws nothing new.
    if (!animating_) {
        return std::nullopt;
    }
    // Whatever the floating point does, one step is one drawing: the step is made of the spoke drawn.
    const auto position = positionNow();
    // Counts spoke moves since the clock's zero: at 2.5 turns the step is 2 * 12 + 6 = 30, and it
    // changes exactly when the drawn lead changes.
    return position.turns * spokes + position.lead;
}

graphics::Size ActivityIndicator::intrinsicContentSize() const
{
    return style_ == ActivityIndicatorStyle::large ? graphics::Size{37, 37} : graphics::Size{20, 20};
}

void ActivityIndicator::draw(graphics::GraphicsContext& context, graphics::Rect)
{
    const auto b = bounds();
    // The spinner fits the smaller side; for 20 by 20, outer radius 10, inner 4.5 and line width
    // 2.
    const double size = std::min(b.width(), b.height());
    if (size <= 0) {
        return;
    }
    const double outer = size / 2;
    const double inner = outer * 0.45;
    // Line width is a tenth of the size but never below one point.
    const double width = std::max(1.0, size / 10);
    // A stopped but visible spinner draws spoke 0 as the lead.
    const int lead = animating_ ? positionNow().lead : 0;
    context.setLineWidth(width);
    context.setLineCap(graphics::LineCap::round);
    for (int i = 0; i < spokes; ++i) {
        // Age counts spokes behind the lead, wrapping: with lead 3, spoke 2 has age 1 and spoke 4
        // age 11.
        const int age = (lead - i + spokes) % spokes;
        // A quarter turn back so spoke 0 lies on the vertical axis through the centre, the others
        // following in order of i.
        const double angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
        // Opacity falls linearly with age, from the colour's full alpha at the lead to 30% of it
        // at age 11.
        context.setStrokeColor(color_.withAlpha(color_.alpha * (1.0 - 0.7 * age / (spokes - 1))));
        const double cx = b.midX();
        const double cy = b.midY();
        // The spoke ends half a line width inside the outer radius, so its round cap stays within
        // bounds: 10 - 1 = 9 for 20 by 20.
        context.strokeLine(
            {cx + inner * std::cos(angle), cy + inner * std::sin(angle)},
            {cx + (outer - width / 2) * std::cos(angle), cy + (outer - width / 2) * std::sin(angle)});
    }
}

} // namespace ui
