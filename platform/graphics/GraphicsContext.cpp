/*
 * Draws into a Cairo context on a target bitmap, scaled from points to pixels, and keeps beside it
 * a stack of State records mirroring Cairo's own save stack: colours, line settings, blend mode,
 * mask clips and whether the clip is still a device-aligned rectangle. Every drawing call goes
 * through paint(), which does nothing under an all-clipping state, readies the target through
 * prepareTarget, and renders through a Cairo group when masks are active. save, restore and
 * transparency layers keep both stacks in step; a layer records a depth that restore will not go
 * below. makeImage hands out a bitmap sharing the target's storage, which prepareTarget separates
 * before the next write. Vertical or horizontal linear gradients through one unit-scale mask write
 * pixels directly through CoverageRows.
 */
#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/CoverageRows.h"
#include "platform/graphics/TextLayout.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace graphics {

// A mask stays in the state and is applied by paint; it is not turned into a Cairo clip.
struct GraphicsContext::Mask {
    std::shared_ptr<Bitmap> bitmap;
    cairo_matrix_t placement; // mask pixels to device pixels
};

// Copied whole by save, so masks added inside a save are dropped again by restore.
struct GraphicsContext::State {
    std::vector<Mask> masks;
    Color fill = Color::blackColor();
    Color stroke = Color::blackColor();
    double lineWidth = 1;
    LineCap lineCap = LineCap::butt;
    BlendMode blendMode = BlendMode::normal;
    // The clip in device pixels while every clip so far was a rectangle on the device's axes.
    Rect deviceClip;
    // False once any rounded, masked-off or rotated clip was added; deviceClip is no longer
    // narrowed after that.
    bool clipIsRect = true;
    // Set by empty clips and singular transforms; paint and drawLinearGradient then draw nothing
    // until the state is restored.
    bool clipsAll = false;
};

struct GraphicsContext::Layer {
    double alpha;
    // Recorded right after the layer's own save, so restore cannot pop states that belong outside
    // the layer.
    std::size_t depth; // states_ size inside the layer
};

namespace {

// copy maps to SOURCE and clear to CLEAR; normal and any other value use OVER.
cairo_operator_t cairoOperator(BlendMode mode)
{
    switch (mode) {
    case BlendMode::copy:
        return CAIRO_OPERATOR_SOURCE;
    case BlendMode::clear:
        return CAIRO_OPERATOR_CLEAR;
    case BlendMode::normal:
        break;
    }
    return CAIRO_OPERATOR_OVER;
}

void addRoundedRect(cairo_t* cr, Rect rect, double radius)
{
    // The radius is clamped to half the shorter side: a 100 × 20 rectangle asked for radius 30
    // gets 10, which makes its ends semicircles. A radius of zero or less gives a plain rectangle.
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0) {
        cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
        return;
    }
    // A new sub-path keeps the first arc from joining the current point. The arcs run clockwise on
    // screen, since y grows downwards: top-right, bottom-right, bottom-left, top-left.
    cairo_new_sub_path(cr);
    cairo_arc(cr, rect.maxX() - r, rect.minY() + r, r, -M_PI / 2, 0);
    cairo_arc(cr, rect.maxX() - r, rect.maxY() - r, r, 0, M_PI / 2);
    cairo_arc(cr, rect.minX() + r, rect.maxY() - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, rect.minX() + r, rect.minY() + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

bool isWhole(double v)
{
    // Counts values within 1e-6 of an integer as whole, which tolerates rounding left by matrix
    // arithmetic.
    return std::abs(v - std::round(v)) < 1e-6;
}

std::uint32_t premultipliedPixel(Color c)
{
    // Channels are multiplied by the clamped alpha and then rounded to bytes. Red at alpha 0.5
    // gives 128 for both alpha and red, i.e. 0x80800000.
    auto byte = [](double v) { return std::uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const double a = std::clamp(c.alpha, 0.0, 1.0);
    return byte(a) << 24 | byte(c.red * a) << 16 | byte(c.green * a) << 8 | byte(c.blue * a);
}

// The fast paths address the bitmap's pixels by device coordinates, which a device offset moves.
bool hasDeviceOffset(const Bitmap& bitmap)
{
    double x = 0;
    double y = 0;
    // Checks the target surface's device offset, which moves where its pixels lie in device space.
    cairo_surface_get_device_offset(bitmap.surface(), &x, &y);
    return x != 0 || y != 0;
}

// Only two opposite corners are transformed, so the result holds only for matrices without
// rotation or shear, which every caller checks first. min and abs undo flips.
Rect deviceRect(const cairo_matrix_t& m, Rect r)
{
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_matrix_transform_point(&m, &x0, &y0);
    cairo_matrix_transform_point(&m, &x1, &y1);
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

} // namespace

std::shared_ptr<GraphicsContext> GraphicsContext::create(std::shared_ptr<Bitmap> target, double scale,
                                                         bool targetIsClear)
{
    // The negated comparison also rejects a NaN scale.
    if (!target || !(scale > 0)) {
        throw std::logic_error("GraphicsContext::create needs a bitmap and a positive scale");
    }
    return std::make_shared<GraphicsContext>(Private{}, std::move(target), scale, targetIsClear);
}

GraphicsContext::GraphicsContext(Private, std::shared_ptr<Bitmap> target, double scale, bool targetIsClear)
    : target_(std::move(target)), pixelsPerPoint_(scale), targetPending_(targetIsClear)
{
    cr_ = cairo_create(target_->surface());
    // After this, user units are points; pixelsPerPoint_ is divided back out by transform().
    cairo_scale(cr_, scale, scale);
    State initial;
    // A device offset on the surface moves where its pixels lie in device space.
    double offsetX = 0;
    double offsetY = 0;
    cairo_surface_get_device_offset(target_->surface(), &offsetX, &offsetY);
    // The initial device clip is the bitmap's own area, placed where its device offset puts it.
    initial.deviceClip = Rect(-offsetX, -offsetY, target_->width(), target_->height());
    states_.push_back(std::move(initial));
}

GraphicsContext::~GraphicsContext()
{
    cairo_destroy(cr_);
}

GraphicsContext::State& GraphicsContext::state()
{
    return states_.back();
}

const GraphicsContext::State& GraphicsContext::state() const
{
    return states_.back();
}

void GraphicsContext::prepareTarget()
{
    // A snapshot still sharing the target's surface gets a copy of the current pixels swapped in,
    // so the image keeps what it showed while drawing continues on the target.
    if (auto handedOut = snapshot_.lock(); handedOut && handedOut->surface() == target_->surface()) {
        if (auto copy = target_->copy()) {
            handedOut->swapStorage(*copy);
        }
    }
    // Reset whatever happened above, so later draws do not copy again until makeImage hands out a
    // new snapshot.
    snapshot_.reset();
    if (targetPending_) {
        // Flush before writing the memory directly and mark it dirty afterwards, so Cairo's cached
        // view of the surface matches the cleared bytes.
        cairo_surface_flush(target_->surface());
        std::memset(target_->data(), 0, std::size_t(target_->stride()) * target_->height());
        cairo_surface_mark_dirty(target_->surface());
        targetPending_ = false;
    }
}

std::shared_ptr<const Image> GraphicsContext::makeImage(bool opaque)
{
    // A target still waiting for its clear is cleared first, so the image never shows
    // uninitialised pixels.
    if (targetPending_) {
        prepareTarget();
    }
    cairo_surface_flush(target_->surface());
    auto handedOut = snapshot_.lock();
    // Calling makeImage again with no drawing in between reuses the same shared bitmap instead of
    // making another.
    if (!handedOut || handedOut->surface() != target_->surface()) {
        handedOut = target_->sharingStorage();
        snapshot_ = handedOut;
    }
    return Image::withBitmap(handedOut, pixelsPerPoint_, opaque);
}

cairo_t* GraphicsContext::cairo()
{
    // The caller may draw through the returned context, so pending snapshot separation and
    // clearing happen first.
    prepareTarget();
    return cr_;
}

void GraphicsContext::save()
{
    cairo_save(cr_);
    // The State stack grows with Cairo's save stack, one entry per cairo_save.
    states_.push_back(states_.back());
}

void GraphicsContext::restore()
{
    // The base state, or the first state inside the innermost layer, is never popped; an extra
    // restore is ignored, so both stacks stay the same height.
    const std::size_t floor = layers_.empty() ? 1 : layers_.back().depth;
    if (states_.size() <= floor) {
        return;
    }
    cairo_restore(cr_);
    states_.pop_back();
}

void GraphicsContext::translate(double tx, double ty)
{
    cairo_translate(cr_, tx, ty);
}

void GraphicsContext::scale(double sx, double sy)
{
    if (sx == 0 || sy == 0) {
        // A collapsed space paints nothing; Cairo would refuse the matrix for good.
        state().clipsAll = true;
        return;
    }
    cairo_scale(cr_, sx, sy);
}

void GraphicsContext::concat(const AffineTransform& t)
{
    const cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_matrix_t probe = m;
    // The inversion is tried on a copy only to find a singular matrix, which marks the state as
    // clipping everything instead of reaching Cairo.
    if (cairo_matrix_invert(&probe) != CAIRO_STATUS_SUCCESS) {
        state().clipsAll = true;
        return;
    }
    cairo_transform(cr_, &m);
}

AffineTransform GraphicsContext::transform() const
{
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    const double s = pixelsPerPoint_;
    // Every component, translation included, is divided by pixelsPerPoint_, giving the transform
    // from user points to base points.
    return {m.xx / s, m.yx / s, m.xy / s, m.yy / s, m.x0 / s, m.y0 / s};
}

void GraphicsContext::clipToRect(Rect rect)
{
    State& st = state();
    // An empty rectangle does not reach Cairo; the flag alone stops drawing.
    if (rect.isEmpty()) {
        st.clipsAll = true;
        return;
    }
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr_);
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // On an axis-aligned matrix the clip's device rectangle narrows deviceClip; otherwise only
    // clipIsRect is dropped and deviceClip stays as it was.
    if (m.xy == 0 && m.yx == 0) {
        st.deviceClip = st.deviceClip.intersection(deviceRect(m, rect));
        if (st.deviceClip.isEmpty()) {
            st.clipsAll = true;
        }
    } else {
        st.clipIsRect = false;
    }
}

void GraphicsContext::clipToRoundedRect(Rect rect, double cornerRadius)
{
    if (cornerRadius <= 0) {
        clipToRect(rect);
        return;
    }
    if (rect.isEmpty()) {
        state().clipsAll = true;
        return;
    }
    addRoundedRect(cr_, rect, cornerRadius);
    cairo_clip(cr_);
    state().clipIsRect = false;
}

void GraphicsContext::clipToMask(Rect rect, const Image& mask)
{
    State& st = state();
    // A missing bitmap or an empty rectangle clips everything.
    if (!mask.hasBitmap() || rect.isEmpty()) {
        st.clipsAll = true;
        return;
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // The placement flips y: mask pixel row 0 maps to the rectangle's bottom edge and the last row
    // to its top.
    cairo_matrix_translate(&m, rect.minX(), rect.maxY());
    cairo_matrix_scale(&m, rect.width() / mask.pixelWidth(), -rect.height() / mask.pixelHeight());
    st.masks.push_back({mask.bitmap(), m});
}

void GraphicsContext::setBlendMode(BlendMode mode)
{
    state().blendMode = mode;
}

void GraphicsContext::setFillColor(Color color)
{
    state().fill = color;
}

void GraphicsContext::setStrokeColor(Color color)
{
    state().stroke = color;
}

void GraphicsContext::setLineWidth(double width)
{
    state().lineWidth = width;
}

void GraphicsContext::setLineCap(LineCap cap)
{
    state().lineCap = cap;
}

// A still-clear bitmap that an opaque fill is about to cover whole need not be cleared first (a full-screen
// background is the usual first thing drawn).
void GraphicsContext::skipClearUnderOpaqueFill(Rect rect)
{
    const State& st = state();
    // Only an opaque fill under a plain rectangular clip, outside any layer and mask, on a target
    // without a device offset, can prove it covers every pixel.
    if (!targetPending_ || st.fill.alpha < 1 || !st.masks.empty() || !st.clipIsRect || st.clipsAll ||
        !layers_.empty() || st.blendMode == BlendMode::clear || hasDeviceOffset(*target_)) {
        return;
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    if (m.xy != 0 || m.yx != 0) {
        return;
    }
    const Rect covered = deviceRect(m, rect).intersection(st.deviceClip);
    // When the covered device rectangle reaches all four edges of the bitmap, prepareTarget will
    // not clear it.
    if (covered.minX() <= 0 && covered.minY() <= 0 && covered.maxX() >= target_->width() &&
        covered.maxY() >= target_->height()) {
        targetPending_ = false;
    }
}

void GraphicsContext::applyFillSource()
{
    const Color& c = state().fill;
    cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha);
}

void GraphicsContext::applyStrokeSource()
{
    const State& st = state();
    cairo_set_source_rgba(cr_, st.stroke.red, st.stroke.green, st.stroke.blue, st.stroke.alpha);
    cairo_set_line_width(cr_, st.lineWidth);
    cairo_set_line_cap(cr_, st.lineCap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                            : st.lineCap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                            : CAIRO_LINE_CAP_BUTT);
}

template <typename Draw>
void GraphicsContext::paint(Draw&& draw)
{
    // A state that clips everything returns before prepareTarget, so nothing is cleared or copied
    // for it.
    if (state().clipsAll) {
        return;
    }
    prepareTarget();
    if (state().masks.empty()) {
        // Without masks the draw goes straight to the target under the blend mode, and the
        // operator is set back to OVER so later Cairo calls start from the default.
        cairo_set_operator(cr_, cairoOperator(state().blendMode));
        draw();
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        return;
    }
    // With masks the shape is drawn into a group with OVER; the blend mode applies only when that
    // group is composited through the masks.
    cairo_push_group(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    draw();
    compositeGroupThroughMasks();
}

void GraphicsContext::compositeGroupThroughMasks()
{
    const std::vector<Mask>& masks = state().masks;
    // The popped group becomes the source. Each mask but the last masks it into a new group, which
    // becomes the next source, so coverages multiply: two 50% masks leave 25%.
    cairo_pop_group_to_source(cr_);
    // Edge pixels stretch to the rectangle's edges instead of fading into nothing.
    auto maskWith = [this](const Mask& mask) {
        cairo_save(cr_);
        cairo_set_matrix(cr_, &mask.placement);
        // Clipping to the mask's own pixel area keeps the padded edge from reaching past the
        // rectangle the mask was placed in; nothing is drawn outside it.
        cairo_rectangle(cr_, 0, 0, mask.bitmap->width(), mask.bitmap->height());
        cairo_clip(cr_);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask.bitmap->surface());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_mask(cr_, pattern);
        cairo_pattern_destroy(pattern);
        cairo_restore(cr_);
    };
    for (std::size_t i = 0; i + 1 < masks.size(); ++i) {
        cairo_push_group(cr_);
        maskWith(masks[i]);
        cairo_pop_group_to_source(cr_);
    }
    cairo_set_operator(cr_, cairoOperator(state().blendMode));
    // Only the last mask draws onto the target, under the state's blend mode.
    maskWith(masks.back());
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

void GraphicsContext::fillRect(Rect rect)
{
    // Must run before paint, whose prepareTarget would otherwise clear the pixels this fill covers
    // anyway.
    skipClearUnderOpaqueFill(rect);
    paint([&] {
        applyFillSource();
        cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
        cairo_fill(cr_);
    });
}

void GraphicsContext::fillRoundedRect(Rect rect, double cornerRadius)
{
    if (cornerRadius <= 0) {
        // Only square corners qualify, since rounded corners leave the target's corner pixels
        // uncovered.
        skipClearUnderOpaqueFill(rect);
    }
    paint([&] {
        applyFillSource();
        addRoundedRect(cr_, rect, cornerRadius);
        cairo_fill(cr_);
    });
}

void GraphicsContext::fillEllipse(Rect rect)
{
    // An empty ellipse returns before paint, since scaling by a zero side would make the matrix
    // singular.
    if (rect.isEmpty()) {
        return;
    }
    paint([&] {
        applyFillSource();
        cairo_save(cr_);
        cairo_translate(cr_, rect.midX(), rect.midY());
        cairo_scale(cr_, rect.width() / 2, rect.height() / 2);
        cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
        // The path is kept by cairo_restore, so the circle built in scaled space is filled under
        // the original matrix.
        cairo_restore(cr_);
        cairo_fill(cr_);
    });
}

void GraphicsContext::strokeRect(Rect rect)
{
    strokeRoundedRect(rect, 0);
}

void GraphicsContext::strokeRoundedRect(Rect rect, double cornerRadius)
{
    paint([&] {
        applyStrokeSource();
        addRoundedRect(cr_, rect, cornerRadius);
        cairo_stroke(cr_);
    });
}

void GraphicsContext::strokeLine(Point from, Point to)
{
    paint([&] {
        applyStrokeSource();
        cairo_move_to(cr_, from.x, from.y);
        cairo_line_to(cr_, to.x, to.y);
        cairo_stroke(cr_);
    });
}

void GraphicsContext::drawImage(Rect rect, const Image& image)
{
    if (!image.hasBitmap() || rect.isEmpty()) {
        return;
    }
    paint([&] {
        cairo_save(cr_);
        // Image row 0 lands at the rectangle's bottom edge, as with clipToMask.
        cairo_translate(cr_, rect.minX(), rect.maxY());
        cairo_scale(cr_, rect.width() / image.pixelWidth(), -rect.height() / image.pixelHeight());
        cairo_set_source_surface(cr_, image.bitmap()->surface(), 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr_, 0, 0, image.pixelWidth(), image.pixelHeight());
        cairo_fill(cr_);
        cairo_restore(cr_);
    });
}

void GraphicsContext::drawImageUpright(const Image& image, Rect rect, ContentMode mode,
                                       std::optional<Color> tint, double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (!image.hasBitmap() || rect.isEmpty() || !(alpha > 0)) {
        return;
    }
    // placeContent positions the image's size inside `rect` according to the content mode; an
    // empty result draws nothing.
    const Rect placed = placeContent(image.size(), rect, mode);
    if (placed.isEmpty()) {
        return;
    }
    // A tint applies only to images in template rendering mode; other images draw in their own
    // colours even when a tint is given.
    const bool tinted = tint && image.renderingMode() == RenderingMode::alwaysTemplate;
    paint([&] {
        cairo_save(cr_);
        cairo_translate(cr_, placed.minX(), placed.minY());
        // No flip here: image row 0 lands at the top of the placed rectangle.
        cairo_scale(cr_, placed.width() / image.pixelWidth(), placed.height() / image.pixelHeight());
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.bitmap()->surface());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_rectangle(cr_, 0, 0, image.pixelWidth(), image.pixelHeight());
        if (tinted) {
            cairo_clip(cr_);
            // The image serves as a mask for the tint colour, whose alpha is multiplied by
            // `alpha`.
            cairo_set_source_rgba(cr_, tint->red, tint->green, tint->blue, tint->alpha * alpha);
            cairo_mask(cr_, pattern);
        } else if (alpha < 1) {
            // cairo_paint_with_alpha covers the whole clip, so the image rectangle becomes the
            // clip first.
            cairo_clip(cr_);
            cairo_set_source(cr_, pattern);
            cairo_paint_with_alpha(cr_, alpha);
        } else {
            cairo_set_source(cr_, pattern);
            cairo_fill(cr_);
        }
        cairo_pattern_destroy(pattern);
        cairo_restore(cr_);
    });
}

void GraphicsContext::drawLinearGradient(const Gradient& gradient, Point start, Point end, unsigned options)
{
    // Equal start and end points give no direction, so nothing is drawn.
    if (state().clipsAll || start == end) {
        return;
    }
    if (tryFastGradient(gradient, start, end, options)) {
        return;
    }
    const bool before = options & gradientDrawsBeforeStartLocation;
    const bool after = options & gradientDrawsAfterEndLocation;
    paint([&] {
        cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
        for (const Gradient::Stop& stop : gradient.stops()) {
            cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red, stop.color.green,
                                              stop.color.blue, stop.color.alpha);
        }
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_source(cr_, pattern);
        // With both ends extended the pattern's padding covers everything, so the whole clip is
        // painted.
        if (before && after) {
            cairo_paint(cr_);
        } else {
            // The band between the ends (opened on an extended side), wide enough to cover the clip.
            double x1, y1, x2, y2;
            cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
            const double length = std::hypot(end.x - start.x, end.y - start.y);
            // reach is at least the gradient's length plus one, widened by each clip corner's
            // distance from start, so the band reaches past every corner of the clip.
            double reach = length + 1;
            for (const Point corner : {Point{x1, y1}, Point{x2, y1}, Point{x1, y2}, Point{x2, y2}}) {
                reach = std::max(reach, std::hypot(corner.x - start.x, corner.y - start.y) + length + 1);
            }
            const Point u{(end.x - start.x) / length, (end.y - start.y) / length};
            const Point n{-u.y, u.x};
            // Along the axis the band runs from start to end and opens out by reach on each
            // extended side; across it the band spans reach on both sides.
            const double s0 = before ? -reach : 0;
            const double s1 = after ? length + reach : length;
            auto at = [&](double s, double w) {
                return Point{start.x + u.x * s + n.x * w, start.y + u.y * s + n.y * w};
            };
            const Point corners[] = {at(s0, -reach), at(s1, -reach), at(s1, reach), at(s0, reach)};
            cairo_move_to(cr_, corners[0].x, corners[0].y);
            for (int i = 1; i < 4; ++i) {
                cairo_line_to(cr_, corners[i].x, corners[i].y);
            }
            cairo_close_path(cr_);
            cairo_save(cr_);
            // Antialiasing is turned off so the band's edges at start and end are not softened.
            cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
            cairo_fill(cr_);
            cairo_restore(cr_);
        }
        cairo_pattern_destroy(pattern);
    });
}

bool GraphicsContext::tryFastGradient(const Gradient& gradient, Point start, Point end, unsigned options)
{
    const State& st = state();
    // The fast path needs exactly one mask, normal blending, a rectangular clip, no layer and a
    // target without device offset.
    if (!fastPathsEnabled_ || !layers_.empty() || st.masks.size() != 1 || st.blendMode != BlendMode::normal ||
        !st.clipIsRect || hasDeviceOffset(*target_)) {
        return false;
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    const bool vertical = start.x == end.x;
    const bool horizontal = start.y == end.y;
    // Needs an axis-aligned matrix and a gradient along exactly one axis; a diagonal gradient
    // fails one test and a zero-length one passes both, so neither is taken.
    if (m.xy != 0 || m.yx != 0 || vertical == horizontal) {
        return false;
    }
    const Mask& mask = st.masks.front();
    const cairo_matrix_t& p = mask.placement;
    // The mask must be placed at unit scale, possibly flipped, at a whole-pixel offset, so that
    // each device pixel reads exactly one mask pixel.
    if (p.xy != 0 || p.yx != 0 || std::abs(std::abs(p.xx) - 1) > 1e-9 || std::abs(std::abs(p.yy) - 1) > 1e-9 ||
        !isWhole(p.x0) || !isWhole(p.y0)) {
        return false;
    }
    const Rect& clip = st.deviceClip;
    if (!isWhole(clip.minX()) || !isWhole(clip.minY()) || !isWhole(clip.maxX()) || !isWhole(clip.maxY())) {
        return false;
    }
    const Bitmap& maskBitmap = *mask.bitmap;
    const Rect maskRect =
        deviceRect(p, Rect(0, 0, maskBitmap.width(), maskBitmap.height()));
    const Rect region = clip.intersection(maskRect);
    // Counted even when the region is empty, since that draw is finished here without Cairo.
    ++fastPathDraws_;
    if (region.isEmpty()) {
        return true;
    }
    const int x0 = int(std::lround(region.minX()));
    const int y0 = int(std::lround(region.minY()));
    const int x1 = int(std::lround(region.maxX()));
    const int y1 = int(std::lround(region.maxY()));

    // The gradient's parameter is an affine function of the device coordinate along its axis.
    const double along = vertical ? end.y - start.y : end.x - start.x;
    const double userScale = vertical ? m.yy : m.xx;
    const double userOffset = vertical ? m.y0 : m.x0;
    const double origin = vertical ? start.y : start.x;
    // The device pixel's centre is mapped back to user space and measured along start→end. With
    // m.xx = 2, m.x0 = 0, start.x = 0 and end.x = 100, pixel 99 gives 49.75 / 100 = 0.4975.
    auto parameterAt = [&](int device) { return ((device + 0.5 - userOffset) / userScale - origin) / along; };
    const bool before = options & gradientDrawsBeforeStartLocation;
    const bool after = options & gradientDrawsAfterEndLocation;
    // Outside 0...1 on a side that is not extended the colour is 0, which is transparent.
    auto colorAt = [&](double t) -> std::uint32_t {
        if ((t < 0 && !before) || (t > 1 && !after)) {
            return 0;
        }
        return premultipliedPixel(gradient.colorAt(std::clamp(t, 0.0, 1.0)));
    };

    // Every pixel of a still-clear bitmap is written here, so the clear can be skipped.
    const bool replace =
        targetPending_ && x0 == 0 && y0 == 0 && x1 == target_->width() && y1 == target_->height();
    if (replace) {
        targetPending_ = false;
    }
    prepareTarget();
    cairo_surface_flush(target_->surface());
    // Flushed before the mask's pixels are read directly from memory.
    cairo_surface_flush(maskBitmap.surface());

    const int du = p.xx > 0 ? 1 : -1;
    // The mask column under the first pixel's centre. With p.xx = -1, p.x0 = 10 and x0 = 0, pixel
    // 0 reads column 9 and pixel 1 reads column 8, hence maskRow[-i] below.
    const int u0 = int(std::floor((x0 + 0.5 - p.x0) / p.xx));
    const int width = x1 - x0;
    std::vector<std::uint32_t> columnColors;
    if (horizontal) {
        // A horizontal gradient's colour depends only on the column, so it is computed once and
        // shared by every row.
        columnColors.resize(std::size_t(width));
        for (int x = x0; x < x1; ++x) {
            columnColors[std::size_t(x - x0)] = colorAt(parameterAt(x));
        }
    }
    std::vector<std::uint32_t> mirrored(du < 0 ? std::size_t(width) : 0);
    {
        // The block ends the CoverageRows object before the surface is marked dirty, so its
        // streamed stores are made visible before anything reads the pixels.
        const CoverageRows rows(replace ? CoverageRows::Write::replace : CoverageRows::Write::over);
        for (int y = y0; y < y1; ++y) {
            const int v = int(std::floor((y + 0.5 - p.y0) / p.yy));
            const std::uint32_t* maskRow = maskBitmap.row(v) + u0;
            if (du < 0) {
                for (int i = 0; i < width; ++i) {
                    mirrored[std::size_t(i)] = maskRow[-i];
                }
                maskRow = mirrored.data();
            }
            std::uint32_t* out = target_->row(y) + x0;
            if (vertical) {
                const std::uint32_t color = colorAt(parameterAt(y));
                // A clear colour over what is there changes nothing.
                if (replace || color != 0) {
                    // Step 0 passes a single colour for the whole row.
                    rows.cover(out, maskRow, &color, 0, width);
                }
            } else {
                rows.cover(out, maskRow, columnColors.data(), 1, width);
            }
        }
    }
    // Only the written rectangle is marked dirty, so Cairo drops cached data for just those
    // pixels.
    cairo_surface_mark_dirty_rectangle(target_->surface(), x0, y0, x1 - x0, y1 - y0);
    return true;
}

void GraphicsContext::drawText(const TextLayout& layout, Rect rect)
{
    // Empty text returns before paint, so it neither clears the target nor separates a snapshot.
    if (layout.text().empty()) {
        return;
    }
    paint([&] { layout.show(cr_, rect); });
}

void GraphicsContext::beginTransparencyLayer(double alpha)
{
    save();
    // Masks are cleared inside the layer so they are not applied twice; they apply once when the
    // layer is composited in endTransparencyLayer.
    state().masks.clear();
    layers_.push_back({alpha, states_.size()});
    cairo_push_group(cr_);
}

void GraphicsContext::endTransparencyLayer()
{
    if (layers_.empty()) {
        throw std::logic_error("GraphicsContext::endTransparencyLayer without a layer");
    }
    const Layer layer = layers_.back();
    // Pops every state saved inside the layer and left open, down to the layer's own.
    while (states_.size() > layer.depth) {
        restore();
    }
    cairo_pattern_t* group = cairo_pop_group(cr_);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    // With an identity pattern matrix, painted under an identity context matrix below, the group's
    // pixels land one to one on device pixels.
    cairo_pattern_set_matrix(group, &identity);
    layers_.pop_back();
    // Popping the layer first lowers the floor, so this restore undoes the layer's own save and
    // brings back the outer masks and clip that paint then applies.
    restore();
    paint([&] {
        cairo_save(cr_);
        cairo_identity_matrix(cr_);
        cairo_set_source(cr_, group);
        cairo_paint_with_alpha(cr_, std::clamp(layer.alpha, 0.0, 1.0));
        cairo_restore(cr_);
    });
    // The group pattern is released only after paint has composited it.
    cairo_pattern_destroy(group);
}

} // namespace graphics
