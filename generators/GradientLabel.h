#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>

namespace ui {
class ClassRegistry;
}

// A label whose text is painted with a horizontal gradient from `gradientFrom` at the label's left edge
// to `gradientTo` at its right edge. Both colours come from the interface description.
class GradientLabel : public ui::Label {
public:
    static std::shared_ptr<GradientLabel> create(graphics::Rect frame = {});
    explicit GradientLabel(graphics::Rect frame = {});
    std::string className() const override { return "GradientLabel"; }

    // "GradientLabel", a kind of "Label", with the properties "gradientFrom" and "gradientTo".
    static void registerClass(ui::ClassRegistry& registry);

    // Storing a colour does not redraw: it shows at the next display pass.
    const std::optional<graphics::Color>& gradientFrom() const { return gradientFrom_; }
    void setGradientFrom(std::optional<graphics::Color> color) { gradientFrom_ = color; }
    const std::optional<graphics::Color>& gradientTo() const { return gradientTo_; }
    void setGradientTo(std::optional<graphics::Color> color) { gradientTo_ = color; }

protected:
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override;

private:
    std::optional<graphics::Color> gradientFrom_;
    std::optional<graphics::Color> gradientTo_;
};
