#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/ContentMode.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;

namespace graphics {

class TextLayout;

enum class BlendMode { normal, copy, clear }; // normal is source-over
enum class LineCap { butt, round, square };

/*
 * A drawing context over a bitmap, with Cairo behind it.
 *
 * User space is in points, origin top-left, y down; the bitmap's scale (pixels per point) lies beneath
 * the user transform and is not part of what `translate`, `scale` and `concat` compose onto.
 *
 * Clipping to a mask is not something Cairo has, so the context keeps masks in its own state: every
 * painting call is drawn into a Cairo group and composited through the masks of the current state. A mask
 * image is placed bottom-up, as the platform's low-level calls place images: its first stored row lies
 * at the rectangle's maximum y in the user space of the moment, so a y-down context shows it upside down
 * and a flipped one upright. `drawImage` follows the same rule; `drawImageUpright` is what views use.
 *
 * Fast paths: a gradient that is vertical or horizontal on the device, drawn through one mask that maps
 * pixel for pixel onto the bitmap, in a rectangle clip, is computed one colour per row (or column) and
 * blended straight into the bitmap (CoverageRows). Everything else takes Cairo's path; both give the same
 * pixels.
 *
 * A bitmap that has been handed to an image (see ImageContext) is copied before the context writes to it
 * again, and the image moves to the copy. Images taken from a context should not be read on another
 * thread while that context is still drawing.
 */
class GraphicsContext {
public:
    // Draws into `target`, `scale` pixels per point. `targetIsClear` tells that the target holds nothing
    // yet (it may be uninitialised memory): the context clears it before it first needs to.
    static std::shared_ptr<GraphicsContext> create(std::shared_ptr<Bitmap> target, double scale,
                                                   bool targetIsClear = false);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    const std::shared_ptr<Bitmap>& target() const { return target_; }
    double pixelsPerPoint() const { return pixelsPerPoint_; }

    // State: transform, clip, masks, colours, line settings, blend mode.
    void save();
    void restore();
    class SavedState {
    public:
        explicit SavedState(GraphicsContext& context) : context_(context) { context_.save(); }
        ~SavedState() { context_.restore(); }
        SavedState(const SavedState&) = delete;
        SavedState& operator=(const SavedState&) = delete;

    private:
        GraphicsContext& context_;
    };

    void translate(double tx, double ty);
    void scale(double sx, double sy);
    void concat(const AffineTransform& transform);
    // User space to points of the bitmap (the base scale left out), as the platform reports it.
    AffineTransform transform() const;

    void clipToRect(Rect rect);
    void clipToRoundedRect(Rect rect, double cornerRadius);
    // Only the mask's alpha counts; an image without a bitmap clips everything away.
    void clipToMask(Rect rect, const Image& mask);

    void setBlendMode(BlendMode mode);
    void setFillColor(Color color);
    void setStrokeColor(Color color);
    void setLineWidth(double width);
    void setLineCap(LineCap cap);

    void fillRect(Rect rect);
    void fillRoundedRect(Rect rect, double cornerRadius);
    void fillEllipse(Rect rect);
    void strokeRect(Rect rect);
    void strokeRoundedRect(Rect rect, double cornerRadius);
    void strokeLine(Point from, Point to);

    // Low level: first stored row at the rectangle's maximum y (see above).
    void drawImage(Rect rect, const Image& image);
    // View level: upright in y-down space, placed by `mode`; a template image is filled with `tint`.
    // `alpha` fades the image as a whole (a view's opacity) without a transparency layer.
    void drawImageUpright(const Image& image, Rect rect, ContentMode mode = ContentMode::scaleToFill,
                          std::optional<Color> tint = std::nullopt, double alpha = 1);

    void drawLinearGradient(const Gradient& gradient, Point start, Point end, unsigned options);
    void drawText(const TextLayout& layout, Rect rect);

    // Everything drawn until the matching end is composited at once with `alpha` (a view's opacity).
    void beginTransparencyLayer(double alpha);
    void endTransparencyLayer();

    // An image of what the bitmap holds now, at the context's scale; later drawing does not change it.
    std::shared_ptr<const Image> makeImage(bool opaque = false);

    // For tests: switch the fast paths off, and count how often one was taken.
    void setFastPathsEnabled(bool enabled) { fastPathsEnabled_ = enabled; }
    int fastPathDraws() const { return fastPathDraws_; }

    // Cairo's context, for the rare caller that draws with Cairo itself; masks do not apply to it.
    cairo_t* cairo();

private:
    struct Mask;
    struct State;
    struct Layer;
    struct Private {};

public:
    GraphicsContext(Private, std::shared_ptr<Bitmap> target, double scale, bool targetIsClear);

private:
    State& state();
    const State& state() const;
    void prepareTarget();
    void skipClearUnderOpaqueFill(Rect rect);
    template <typename Draw>
    void paint(Draw&& draw);
    void compositeGroupThroughMasks();
    void applyFillSource();
    void applyStrokeSource();
    bool tryFastGradient(const Gradient& gradient, Point start, Point end, unsigned options);

    std::shared_ptr<Bitmap> target_;
    double pixelsPerPoint_;
    cairo_t* cr_ = nullptr;
    std::vector<State> states_;
    std::vector<Layer> layers_;
    bool targetPending_ = false; // target not cleared yet
    std::weak_ptr<Bitmap> snapshot_;
    bool fastPathsEnabled_ = true;
    int fastPathDraws_ = 0;
};

} // namespace graphics
