#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ui {

class Button;
class Label;

enum class BarMetrics { defaultMetrics, compact, defaultPrompt, compactPrompt };

/*
 * The bar at the top of a navigation container: the top screen's title in the middle and, below the
 * first screen, a back control that pops. It reaches up under the status bar, so its items sit in the
 * lowest `contentHeight` points.
 *
 * Its look: a background image set for the default metrics replaces the plain background (an empty
 * image leaves the bar fully transparent); otherwise the bar is white, slightly see-through when
 * translucent. A shadow image replaces the hairline along the bottom edge (an empty one removes it).
 * The tint colour colours the back control; a tint set on the bar itself colours the title too, which
 * is black otherwise.
 */
class NavigationBar : public View {
public:
    static constexpr double contentHeight = 44;

    NavigationBar();
    std::string className() const override { return "NavigationBar"; }

    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);

    // Null when none is set for those metrics.
    graphics::ImagePtr backgroundImage(BarMetrics metrics) const;
    void setBackgroundImage(graphics::ImagePtr image, BarMetrics metrics);
    graphics::ImagePtr shadowImage() const { return shadowImage_; }
    void setShadowImage(graphics::ImagePtr image);

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // The back control's title, or nothing to hide it.
    const std::optional<std::string>& backTitle() const { return backTitle_; }
    void setBackTitle(std::optional<std::string> title);
    // Runs when the back control is tapped.
    void setOnBack(std::function<void()> onBack) { onBack_ = std::move(onBack); }

    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<Button> backButton() const { return backButton_; }

    // The background colour the bar draws when no background image is set.
    graphics::Color plainBackgroundColor() const;
    std::optional<graphics::Rect> drawingBounds() const override { return bounds(); }

protected:
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override;
    void layoutSubviews() override;
    void tintColorDidChange() override;

private:
    void ensureItems();

    bool translucent_ = true;
    std::map<BarMetrics, graphics::ImagePtr> backgroundImages_;
    graphics::ImagePtr shadowImage_;
    std::string title_;
    std::optional<std::string> backTitle_;
    std::function<void()> onBack_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> backButton_;
};

} // namespace ui
