#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>

namespace kits {

/*
 * What lies between a dialog and the screen behind it: a blurred picture of that screen, washed over
 * with a colour at some opacity.
 *
 * The picture is the backdrop view drawn at a reduced scale and box-blurred (three passes, close to a
 * Gaussian). Without live blur it is taken once, when the backdrop is set (the dialog being shown); with
 * live blur it is taken again at every draw, so changes behind the dialog show through.
 */
class PopupDialogOverlayView : public ui::View {
public:
    struct Appearance {
        bool blurEnabled = true;
        double blurRadius = 8; // points
        bool liveBlurEnabled = false;
        double opacity = 0.7;
        graphics::Color color = graphics::Color::blackColor();
    };
    // Pixels per point of the blurred picture; a blur needs no more detail than this.
    static constexpr double backdropScale = 0.5;

    // Process-wide; a dialog reads it when it is shown.
    static Appearance& appearance();

    static std::shared_ptr<PopupDialogOverlayView> create();
    PopupDialogOverlayView();
    std::string className() const override { return "PopupDialogOverlayView"; }

    void applyAppearance(const Appearance& look);
    // The look this overlay draws with (the appearance as it stood when applied).
    const Appearance& look() const { return look_; }

    // The view whose content is blurred; never this overlay or a view that contains it.
    void setBackdrop(const std::shared_ptr<ui::View>& backdrop);
    // The blurred picture as it would be drawn now; null without blur or backdrop.
    graphics::ImagePtr blurredBackdrop() const;

    // Blurs premultiplied pixels in place with a box of `radius` pixels on each side, three times.
    static void boxBlur(graphics::Bitmap& bitmap, int radius);
    std::optional<graphics::Rect> drawingBounds() const override { return bounds(); }
    // A live blur shows the backdrop as it is at every frame.
    bool drawsLiveContent() const override { return look_.blurEnabled && look_.liveBlurEnabled; }

protected:
    void draw(graphics::GraphicsContext& context, graphics::Rect rect) override;

private:
    graphics::ImagePtr captureBackdrop() const;

    Appearance look_;
    std::weak_ptr<ui::View> backdrop_;
    graphics::ImagePtr frozen_;
};

} // namespace kits
