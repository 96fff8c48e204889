#include "generators/GradientLabel.h"

#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/ClassRegistry.h"

#include <vector>

std::shared_ptr<GradientLabel> GradientLabel::create(graphics::Rect frame)
{
    return std::make_shared<GradientLabel>(frame);
}

GradientLabel::GradientLabel(graphics::Rect frame) : ui::Label(frame) {}

void GradientLabel::registerClass(ui::ClassRegistry& registry)
{
    registry.addView<GradientLabel>("GradientLabel", "Label")
        .property("gradientFrom", &GradientLabel::setGradientFrom)
        .property("gradientTo", &GradientLabel::setGradientTo);
}

/*
 * The text is rendered offscreen, upside down, and its coverage becomes the mask through which the
 * gradient is painted in the label's own context:
 * 1. an offscreen image context of the bounds' size (transparent, the main screen's scale);
 * 2. without it, the plain label drawing;
 * 3. the offscreen context flipped (scale (1, -1), then translate (0, -h)) and the label drawn into it;
 * 4.-5. its image taken (nothing is drawn without one) and the offscreen context ended;
 * 6. the context current before (none when called outside the display pass: nothing is drawn);
 * 7. that context clipped to the bounds with the image as mask: the low-level placement puts the
 *    image's first stored row at the bottom, so the upside-down text shows upright;
 * 8.-9. a gradient [gradientFrom, gradientTo] at locations [0, 1] drawn from (0, h/2) to (w, h/2), not
 *    extended: only the text's pixels are painted.
 */
void GradientLabel::draw(graphics::GraphicsContext&, graphics::Rect rect)
{
    const graphics::Rect b = bounds();
    const auto outer = graphics::currentContext();
    graphics::beginImageContext(b.size, false, 0);

    const auto offscreen = graphics::currentContext();
    if (!offscreen || offscreen == outer) {
        // No offscreen context was made (zero or oversized bounds): the context below is not ours to
        // flip or end, so the label draws plainly there, if anywhere.
        if (outer) {
            ui::Label::draw(*outer, rect);
        }
        return;
    }

    offscreen->scale(1, -1);
    offscreen->translate(0, -bounds().height());
    ui::Label::draw(*offscreen, rect);

    const auto image = graphics::imageFromCurrentContext();
    if (!image || !image->hasBitmap()) {
        graphics::endImageContext();
        return;
    }
    graphics::endImageContext();

    const auto current = graphics::currentContext();
    if (!current) {
        return;
    }
    // The clip and mask end with this drawing, also when the caller keeps drawing into its context.
    graphics::GraphicsContext::SavedState saved(*current);
    current->clipToMask(b, *image);

    // Both colours are needed to build the gradient; without one nothing is painted.
    if (!gradientFrom_ || !gradientTo_) {
        return;
    }
    const auto gradient = graphics::Gradient::create({*gradientFrom_, *gradientTo_}, std::vector<double>{0.0, 1.0});
    if (!gradient) {
        return;
    }
    const double w = bounds().width();
    const double h = bounds().height();
    current->drawLinearGradient(*gradient, {0, h * 0.5}, {w, h * 0.5}, 0);
}
