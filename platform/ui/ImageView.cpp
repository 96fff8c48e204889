/*
 * Shows one shared image. Setting a different image always asks for a redraw, and asks for a new
 * layout size only when the image's size changes. draw and drawImage paint through one path, so a
 * compositor can fade exactly what draw shows.
 */
#include "platform/ui/ImageView.h"

#include "platform/graphics/GraphicsContext.h"

namespace ui {

std::shared_ptr<ImageView> ImageView::create(graphics::Rect frame)
{
    return std::make_shared<ImageView>(frame);
}

ImageView::ImageView(graphics::Rect frame) : View(frame)
{
    // Touches pass through an image view by default.
    setUserInteractionEnabled(false);
}

void ImageView::setImage(graphics::ImagePtr image)
{
    // The same pointer means nothing changed. A different image of the same size still redraws but
    // keeps the layout.
    if (image == image_) {
        return;
    }
    // A missing image counts as a default Size, so the size comparison also covers null on either
    // side.
    const auto oldSize = image_ ? image_->size() : graphics::Size{};
    image_ = std::move(image);
    if ((image_ ? image_->size() : graphics::Size{}) != oldSize) {
        invalidateIntrinsicContentSize();
    }
    setNeedsDisplay();
}

graphics::Size ImageView::intrinsicContentSize() const
{
    if (!image_ || image_->isEmpty()) {
        // Without a usable image, the view asks layout for no size of its own in either direction.
        return {noIntrinsicMetric, noIntrinsicMetric};
    }
    return image_->size();
}

std::optional<graphics::Rect> ImageView::drawingBounds() const
{
    if (!image_ || image_->isEmpty()) {
        // With nothing to show, the drawn area is an empty rect rather than nullopt.
        return graphics::Rect{};
    }
    return graphics::placeContent(image_->size(), bounds(), contentMode());
}

void ImageView::draw(graphics::GraphicsContext& context, graphics::Rect)
{
    // The dirty rect is ignored and the whole image is painted, fully opaque.
    drawImage(context, 1);
}

void ImageView::drawImage(graphics::GraphicsContext& context, double alpha) const
{
    if (!image_ || image_->isEmpty()) {
        return;
    }
    std::optional<graphics::Color> tint;
    if (image_->renderingMode() == graphics::RenderingMode::alwaysTemplate) {
        // Only alwaysTemplate images take the tint; any other image passes no tint and keeps its
        // own colours.
        tint = tintColor();
    }
    context.drawImageUpright(*image_, bounds(), contentMode(), tint, alpha);
}

} // namespace ui
