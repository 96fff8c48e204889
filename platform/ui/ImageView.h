#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

// Shows an image upright, placed by the content mode; a template image is filled with the tint colour.
// Ignores touches unless told otherwise, like the platform's image view.
class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create(graphics::Rect frame = {});
    explicit ImageView(graphics::Rect frame = {});
    std::string className() const override { return "ImageView"; }

    const graphics::ImagePtr& image() const { return image_; }
    void setImage(graphics::ImagePtr image);

    graphics::Size intrinsicContentSize() const override;
    std::optional<graphics::Rect> drawingBounds() const override;
    // What `draw` paints, faded by `alpha`: how a compositor shows a translucent image view at once.
    void drawImage(graphics::GraphicsContext& context, double alpha) const;

protected:
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override;

private:
    graphics::ImagePtr image_;
};

} // namespace ui
