/*
 * Builds and draws the bar: a title label and a back button created on first need, set out in the
 * lowest `contentHeight` strip, over a drawn background and bottom edge. `ensureItems` creates
 * both items together and runs before any code that uses them, so call order does not matter. The
 * look setters store state and call `setNeedsDisplay`. `draw` picks between the default-metrics
 * background image and the plain colour, then between the shadow image and the hairline.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

// The title is inset by this width plus `sideInset` on both sides, so it stays centred whether or
// not the back button shows.
constexpr double backButtonWidth = 100;
constexpr double sideInset = 8;
// Colour of the bottom hairline drawn when no shadow image is set.
const graphics::Color hairlineColor = graphics::Color::rgb(0, 0, 0, 0.3);

} // namespace

NavigationBar::NavigationBar()
{
    setIdentifier("navigationBar");
}

// `titleLabel_` being set means both items exist, so this can run on every call and still create
// them only once.
void NavigationBar::ensureItems()
{
    if (titleLabel_) {
        return;
    }
    titleLabel_ = Label::create();
    titleLabel_->setTextAlignment(graphics::TextAlignment::center);
    titleLabel_->setFont(graphics::Font::boldSystemFont(17));
    addSubview(titleLabel_);

    backButton_ = Button::create(ButtonType::system);
    backButton_->setIdentifier("back");
    // Stays hidden until `setBackTitle` gives a title, so the first screen shows no back control.
    backButton_->setHidden(true);
    backButton_->addTarget(
        [this](Control&) {
            // `onBack_` is read at tap time, so a callback set after creation still applies; with
            // none set, a tap does nothing.
            if (onBack_) {
                onBack_();
            }
        },
        ControlEvent::touchUpInside);
    addSubview(backButton_);
    // The new subviews have no frames until `layoutSubviews` runs.
    setNeedsLayout();
}

void NavigationBar::setTranslucent(bool translucent)
{
    if (translucent == translucent_) {
        return;
    }
    translucent_ = translucent;
    setNeedsDisplay();
}

graphics::ImagePtr NavigationBar::backgroundImage(BarMetrics metrics) const
{
    auto it = backgroundImages_.find(metrics);
    return it == backgroundImages_.end() ? nullptr : it->second;
}

void NavigationBar::setBackgroundImage(graphics::ImagePtr image, BarMetrics metrics)
{
    // A null image removes the entry, so `backgroundImage` returns null again and `draw` falls
    // back to the plain colour.
    if (image) {
        backgroundImages_[metrics] = std::move(image);
    } else {
        backgroundImages_.erase(metrics);
    }
    setNeedsDisplay();
}

void NavigationBar::setShadowImage(graphics::ImagePtr image)
{
    if (image == shadowImage_) {
        return;
    }
    shadowImage_ = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::setTitle(std::string title)
{
    ensureItems();
    // `ensureItems` runs before this check, so the label exists even when the title equals the
    // initial empty string.
    if (title == title_) {
        return;
    }
    title_ = std::move(title);
    titleLabel_->setText(title_);
}

void NavigationBar::setBackTitle(std::optional<std::string> title)
{
    ensureItems();
    backTitle_ = std::move(title);
    // For example "Settings" shows as the U+2039 angle mark, a space and "Settings". Nothing gives
    // an empty title and hides the button.
    backButton_->setTitle(backTitle_ ? "\u2039 " + *backTitle_ : std::string(), ControlState::normal);
    backButton_->setHidden(!backTitle_);
}

void NavigationBar::tintColorDidChange()
{
    ensureItems();
    // Set on the bar, the tint suits its background, as for a transparent bar over a dark screen.
    titleLabel_->setTextColor(ownTintColor().value_or(graphics::Color::blackColor()));
}

graphics::Color NavigationBar::plainBackgroundColor() const
{
    return translucent_ ? graphics::Color::white(0.97, 0.85) : graphics::Color::whiteColor();
}

void NavigationBar::layoutSubviews()
{
    ensureItems();
    const auto bounds = this->bounds();
    // Items sit at the bottom. For example, a bar 64 points tall gives `top` 20, leaving 20 points
    // above for the status bar.
    const double top = bounds.height() - contentHeight;
    backButton_->setFrame({sideInset, top, backButtonWidth, contentHeight});
    const double titleInset = sideInset + backButtonWidth;
    // Both sides are inset by 108. A 375-wide bar gives a title 159 wide. A bar narrower than 216
    // gives width 0 rather than a negative width.
    titleLabel_->setFrame({titleInset, top, std::max(0.0, bounds.width() - 2 * titleInset), contentHeight});
}

void NavigationBar::draw(graphics::GraphicsContext& context, graphics::Rect rect)
{
    (void)rect;
    const auto bounds = this->bounds();
    if (auto image = backgroundImage(BarMetrics::defaultMetrics)) {
        // An empty image draws nothing and also skips the plain fill, so the bar stays fully
        // transparent.
        if (!image->isEmpty()) {
            context.drawImageUpright(*image, bounds);
        }
    } else {
        context.setFillColor(plainBackgroundColor());
        context.fillRect(bounds);
    }
    if (shadowImage_) {
        if (!shadowImage_->isEmpty()) {
            const double height = shadowImage_->size().height;
            // The shadow image keeps its own height and sits flush with the bottom edge.
            context.drawImageUpright(*shadowImage_, {0, bounds.maxY() - height, bounds.width(), height});
        }
    } else {
        context.setFillColor(hairlineColor);
        // Half-point line along the bottom edge.
        context.fillRect({0, bounds.maxY() - 0.5, bounds.width(), 0.5});
    }
}

} // namespace ui
