#include "platform/ui/LayerPainter.h"

#include "platform/graphics/Dissolve.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/ShiftedImage.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayerRecord.h"
#include "platform/ui/LayerTree.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewPainter.h"
#include "platform/ui/ViewRenderer.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace ui {

using graphics::GraphicsContext;
using graphics::PixelRect;

namespace {

// Beyond this many paints a view is not worth checking for overlaps: it gets a transparency layer.
constexpr std::size_t maximumPaintsApart = 24;

bool isWhole(double v)
{
    return std::abs(v - std::round(v)) < 1e-9;
}

// The 8 bits of a paint's alpha that Cairo composites with: it keeps colours in 16 bits, and the
// compositing takes the upper byte.
std::uint32_t maskAlpha(double alpha)
{
    return std::uint32_t(std::clamp(alpha, 0.0, 1.0) * 65535.0) >> 8;
}

// Where the current user space's origin lies on the device, exactly as the drawing context maps it.
graphics::Point deviceOrigin(GraphicsContext& g)
{
    cairo_matrix_t m;
    cairo_get_matrix(g.cairo(), &m);
    return {m.x0, m.y0};
}

// Puts the user space's (0, 0) at `origin` in device pixels, in points as the frame's spaces are.
void placeAt(GraphicsContext& g, graphics::Point origin)
{
    const double s = g.pixelsPerPoint();
    cairo_matrix_t m;
    cairo_matrix_init(&m, s, 0, 0, s, origin.x, origin.y);
    cairo_set_matrix(g.cairo(), &m);
}

graphics::Rect localRect(const Layer& layer)
{
    return {0, 0, layer.frame.width(), layer.frame.height()};
}

} // namespace

LayerPainter::LayerPainter(const LayerTree& tree, std::shared_ptr<GraphicsContext> frame,
                           graphics::Color backdrop)
    : tree_(tree), context_(std::move(frame)), backdrop_(backdrop)
{
}

graphics::Rect LayerPainter::toUser(PixelRect rect) const
{
    const auto t = context_->transform();
    const double s = context_->pixelsPerPoint();
    return {rect.x / s - t.tx, rect.y / s - t.ty, rect.width / s, rect.height / s};
}

void LayerPainter::clipToDevice(PixelRect rect)
{
    context_->clipToRect(toUser(rect));
}

bool LayerPainter::shows(PixelRect rect, int order) const
{
    const PixelRect area = rect.intersection(clip_);
    return !area.isEmpty() && !tree_.visible(area, order).isEmpty();
}

void LayerPainter::paint(PixelRect damage)
{
    clip_ = damage.intersection(tree_.frame());
    if (clip_.isEmpty()) {
        return;
    }
    GraphicsContext& g = *context_;
    GraphicsContext::SavedState saved(g);
    clipToDevice(clip_);
    if (const auto under = tree_.visible(clip_, -1); !under.isEmpty()) {
        if (backdrop_.alpha >= 1) {
            deferFill(backdrop_, under.bounds());
        } else {
            g.setFillColor(backdrop_);
            g.fillRect(toUser(under.bounds()));
        }
    }
    if (const Layer* root = tree_.root()) {
        paintLayer(*root, 1);
    }
    touch(clip_);
}

void LayerPainter::deferFill(graphics::Color color, PixelRect rect)
{
    rect = rect.intersection(clip_);
    if (rect.isEmpty()) {
        return;
    }
    // What this fill covers of earlier ones will never show.
    consume(rect);
    auto probe = graphics::Bitmap::create(1, 1).value();
    cairo_t* cr = cairo_create(probe->surface());
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(probe->surface());
    pending_.push_back({color, probe->pixel(0, 0), graphics::Region(rect)});
}

void LayerPainter::touch(PixelRect rect)
{
    // Within a transparency layer paints go to the layer, whose area was touched when it began.
    if (groupDepth_ > 0) {
        return;
    }
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (!it->region.intersects(rect)) {
            ++it;
            continue;
        }
        // Only what is about to be painted over: the rest may still be covered, or taken by an image
        // that paints onto its colour. A region too cut up to subtract from is painted whole.
        graphics::Region rest = it->region;
        if (!rest.subtract(rect)) {
            paintFill(it->color, it->region);
            it = pending_.erase(it);
            continue;
        }
        graphics::Region part = it->region;
        part.intersect(rect);
        paintFill(it->color, part);
        it->region = std::move(rest);
        it = it->region.isEmpty() ? pending_.erase(it) : it + 1;
    }
}

void LayerPainter::paintFill(graphics::Color color, const graphics::Region& region)
{
    cairo_t* cr = context_->cairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    for (const auto& rect : region.rects()) {
        cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_fill(cr);
    cairo_restore(cr);
}

std::optional<std::uint32_t> LayerPainter::pendingColor(PixelRect rect) const
{
    for (const auto& fill : pending_) {
        graphics::Region outside(rect);
        for (const auto& part : fill.region.rects()) {
            outside.subtract(part);
        }
        if (outside.isEmpty()) {
            return fill.pixel;
        }
    }
    return std::nullopt;
}

void LayerPainter::consume(PixelRect rect)
{
    for (auto it = pending_.begin(); it != pending_.end();) {
        // A region too cut up to subtract from exactly is painted instead, before what covers it.
        if (!it->region.subtract(rect)) {
            paintFill(it->color, it->region);
            it = pending_.erase(it);
            continue;
        }
        it = it->region.isEmpty() ? pending_.erase(it) : it + 1;
    }
}

std::optional<PixelRect> LayerPainter::deferrableBackground(const Layer& layer, double alpha) const
{
    // A curl clips the view's own content to the part already uncovered.
    if (groupDepth_ > 0 || alpha < 1 || !layer.background || layer.background->alpha < 1 ||
        layer.cornerRadius > 0 || layer.roundedClipAbove || layer.transition) {
        return std::nullopt;
    }
    const PixelRect region = layer.localRect.intersection(clip_);
    // Only whole pixels, which the fill covers as it is, whatever lay there.
    if (!PixelRect::inside(layer.deviceRect).contains(region) || !uncutPixels(layer).contains(region)) {
        return std::nullopt;
    }
    return region;
}

void LayerPainter::paintLayer(const Layer& layer, double alpha)
{
    const PixelRect area = layer.subtreeRect.intersection(clip_);
    if (area.isEmpty() || tree_.visible(area, layer.lastOrder).isEmpty()) {
        return;
    }
    GraphicsContext& g = *context_;
    GraphicsContext::SavedState saved(g);
    if (layer.parent) {
        g.translate(layer.frame.minX(), layer.frame.minY());
    }
    if (layer.alpha >= 1) {
        paintContents(layer, alpha, false);
        return;
    }
    // Straight, with the alpha in each paint, where that gives what a transparency layer gives: away
    // from where a clip above cuts a pixel (a layer fades such a pixel twice, drawn in and composited
    // through the clip), and, to leave out a background that matches what lies beneath, where the
    // background covers whole pixels. The rest goes through transparency layers as small as it is.
    PixelRect straight = area.intersection(uncutPixels(layer));
    const PixelRect covered = straight.intersection(PixelRect::inside(layer.deviceRect));
    bool withoutBackground = false;
    if (backgroundMatchesBeneath(layer, covered)) {
        straight = covered;
        withoutBackground = true;
    }
    if (!straight.isEmpty() && !paintsApart(layer, withoutBackground, straight)) {
        straight = {};
    }
    if (!straight.isEmpty()) {
        inPass(straight, [&] { paintContents(layer, alpha * layer.alpha, withoutBackground); });
    }
    graphics::Region rest(area);
    rest.subtract(straight);
    for (const auto& rect : rest.rects()) {
        inPass(rect, [&] {
            const auto shown = tree_.visible(rect, layer.lastOrder);
            if (shown.isEmpty()) {
                return;
            }
            const bool dropBackground = backgroundMatchesBeneath(layer, rect);
            touch(shown.bounds());
            clipToDevice(shown.bounds());
            g.beginTransparencyLayer(alpha * layer.alpha);
            ++groupDepth_;
            paintContents(layer, 1, dropBackground);
            --groupDepth_;
            g.endTransparencyLayer();
        });
    }
}

template <typename Paint> void LayerPainter::inPass(PixelRect rect, Paint&& paint)
{
    const PixelRect outer = clip_;
    clip_ = rect.intersection(outer);
    if (!clip_.isEmpty()) {
        GraphicsContext::SavedState saved(*context_);
        clipToDevice(clip_);
        paint();
    }
    clip_ = outer;
}

PixelRect LayerPainter::uncutPixels(const Layer& layer) const
{
    const double s = context_->pixelsPerPoint();
    PixelRect uncut = tree_.frame();
    for (const auto& shape : layer.state.clips) {
        const double inset = shape.radius * s;
        uncut = uncut.intersection(PixelRect::inside(shape.deviceRect(s).insetBy(inset, inset)));
    }
    return uncut;
}

void LayerPainter::paintContents(const Layer& layer, double alpha, bool withoutBackground)
{
    GraphicsContext& g = *context_;
    const graphics::Rect local = localRect(layer);
    if (layer.hasShadow && shows(layer.shadowRect, layer.order - 1)) {
        touch(layer.shadowRect);
        ViewPainter::paintShadow(*layer.view, g, local);
    }
    if (layer.transition) {
        touch(layer.contentRect);
        if (layer.transition->isCurl()) {
            paintCurl(layer, alpha);
        } else {
            paintDissolve(layer, alpha);
        }
        return;
    }
    paintBody(layer, alpha, withoutBackground);
}

void LayerPainter::paintBody(const Layer& layer, double alpha, bool withoutBackground)
{
    GraphicsContext& g = *context_;
    GraphicsContext::SavedState saved(g);
    const graphics::Rect local = localRect(layer);
    const bool ownContent = !(withoutBackground && layer.state.content == LayerContent::solid) &&
                            shows(layer.contentRect, layer.order);
    // A backing store holds the view's own clip already; clipping it again would fade its rounded edges
    // twice.
    const bool stored = layer.state.content == LayerContent::cached;
    if (ownContent && stored) {
        paintOwnContent(layer, alpha);
    }
    if (layer.clips) {
        g.clipToRoundedRect(local, layer.cornerRadius);
    }
    if (ownContent && !stored) {
        paintOwnContent(layer, alpha);
    }
    {
        GraphicsContext::SavedState children(g);
        const auto bounds = layer.view->bounds();
        g.translate(-bounds.minX(), -bounds.minY());
        for (const auto& child : layer.children) {
            paintLayer(child, alpha);
        }
    }
    if (layer.hasBorder && shows(layer.borderRect, layer.lastOrder)) {
        touch(layer.borderRect);
        ViewPainter::paintBorder(*layer.view, g, local, alpha);
    }
}

void LayerPainter::paintOwnContent(const Layer& layer, double alpha)
{
    GraphicsContext& g = *context_;
    View& view = *layer.view;
    const graphics::Rect local = localRect(layer);
    switch (layer.state.content) {
    case LayerContent::none:
        return;
    case LayerContent::solid:
        if (auto region = deferrableBackground(layer, alpha)) {
            deferFill(*layer.background, *region);
        } else {
            touch(layer.contentRect);
            ViewPainter::paintBackground(view, g, local, alpha);
        }
        return;
    case LayerContent::image: {
        GraphicsContext::SavedState saved(g);
        const auto bounds = view.bounds();
        g.translate(-bounds.minX(), -bounds.minY());
        paintImage(layer, alpha);
        return;
    }
    case LayerContent::cached:
        touch(layer.contentRect);
        if (compositeStore(layer, alpha)) {
            return;
        }
        break; // no backing store could be made: drawn as it is below
    case LayerContent::direct:
        touch(layer.contentRect);
        break;
    }
    // Straight into the frame; such content overlaps itself, so `alpha` is 1 here (see paintsApart).
    GraphicsContext::SavedState saved(g);
    if (layer.clips && layer.state.content == LayerContent::cached) {
        g.clipToRoundedRect(local, layer.cornerRadius);
    }
    ViewPainter::paintBackground(view, g, local);
    ViewPainter::paintDrawing(view, context_);
}

std::vector<ClipShape> LayerPainter::clipsCutting(const Layer& layer, PixelRect device) const
{
    const double s = context_->pixelsPerPoint();
    std::vector<ClipShape> cutting;
    for (const auto& shape : layer.state.clips) {
        const graphics::Rect r = shape.deviceRect(s);
        if (!device.rect().intersects(r)) {
            continue;
        }
        auto crosses = [](double edge, int from, int to) {
            return !isWhole(edge) && from < edge && edge < to;
        };
        const bool rounded =
            shape.radius > 0 &&
            !PixelRect::inside(r.insetBy(shape.radius * s, shape.radius * s)).contains(device);
        if (rounded || crosses(r.minX(), device.x, device.maxX()) ||
            crosses(r.maxX(), device.x, device.maxX()) || crosses(r.minY(), device.y, device.maxY()) ||
            crosses(r.maxY(), device.y, device.maxY())) {
            cutting.push_back(shape);
        }
    }
    return cutting;
}

void LayerPainter::paintImage(const Layer& layer, double alpha)
{
    GraphicsContext& g = *context_;
    const auto& imageView = static_cast<const ImageView&>(*layer.view);
    if (maskAlpha(alpha) == 0) {
        return; // composited with nothing of it
    }
    const PixelRect sampled = sampleShiftedImage(layer, alpha);
    if (sampled.isEmpty()) {
        // What the image covers whatever lies beneath needs no fill first; only its rim does.
        if (alpha >= 1) {
            consume(layer.opaqueRect.intersection(clip_).intersection(uncutPixels(layer)));
        }
        touch(layer.contentRect);
        imageView.drawImage(g, alpha);
        return;
    }
    graphics::Region rest(layer.contentRect.intersection(clip_));
    rest.subtract(sampled);
    for (const auto& rect : rest.rects()) {
        touch(rect);
        inPass(rect, [&] { imageView.drawImage(g, alpha); });
    }
}

PixelRect LayerPainter::sampleShiftedImage(const Layer& layer, double alpha)
{
    const auto& image = static_cast<const ImageView&>(*layer.view).image();
    const auto& placed = layer.record->drawingBounds;
    if (groupDepth_ > 0 || layer.transition || !image || !image->hasBitmap() || !placed ||
        image->renderingMode() == graphics::RenderingMode::alwaysTemplate ||
        (layer.clips && layer.cornerRadius > 0)) {
        return {};
    }
    GraphicsContext& g = *context_;
    const double s = g.pixelsPerPoint();
    const int w = image->pixelWidth();
    const int h = image->pixelHeight();
    if (std::abs(placed->width() * s - w) > 1e-9 || std::abs(placed->height() * s - h) > 1e-9) {
        return {}; // scaled: Cairo's filtering is what it takes
    }
    const graphics::Point origin = deviceOrigin(g);
    const graphics::Rect device{origin.x + s * placed->minX(), origin.y + s * placed->minY(), double(w),
                                double(h)};
    // Pixel x samples the image at x - device.x, in 16.16 fixed point as Cairo hands it on: between the
    // columns on either side, weighted by the fraction.
    const auto shift = [](double offset) { return std::int64_t(std::llround(-offset * 65536)); };
    const std::int64_t shiftX = shift(device.minX());
    const std::int64_t shiftY = shift(device.minY());
    const auto firstTap = [](int pixel, std::int64_t by) {
        return int(((std::int64_t(pixel) << 16) + by) >> 16);
    };
    const auto weight = [](std::int64_t by) { return std::uint32_t(by >> 9) & 0x7f; };

    PixelRect region = PixelRect::inside(device).intersection(clip_).intersection(uncutPixels(layer));
    region = region.intersection(layer.clipRect).intersection(tree_.frame());
    if (layer.clips) {
        region = region.intersection(PixelRect::inside(layer.deviceRect));
    }
    // Only where both neighbours lie in the image; the rim is Cairo's.
    auto taps = [&](int from, int count, std::int64_t by, int size) {
        int first = from;
        int last = from + count - 1;
        while (first <= last && firstTap(first, by) < 0) {
            ++first;
        }
        while (last >= first && firstTap(last, by) + 1 > size - 1) {
            --last;
        }
        return std::pair{first, last - first + 1};
    };
    const auto [x0, columns] = taps(region.x, region.width, shiftX, w);
    const auto [y0, rows] = taps(region.y, region.height, shiftY, h);
    if (columns <= 0 || rows <= 0) {
        return {};
    }
    region = {x0, y0, columns, rows};
    const auto& frame = g.target();
    const auto& pixels = *image->bitmap();
    const std::uint32_t weightX = weight(shiftX);
    const std::uint32_t weightY = weight(shiftY);
    const std::uint32_t alpha8 = maskAlpha(alpha);
    // What lies beneath matters only when some of it shows through; a pending fill tells its colour.
    const bool covers = image->isOpaque() && alpha8 >= 255;
    const auto under = covers || !image->isOpaque() ? std::nullopt : pendingColor(region);
    if (weightX == 0 && weightY == 0 && !under) {
        return {}; // on whole pixels Cairo copies the image as fast as anything, reading what is beneath
    }
    if (!covers && !under) {
        touch(region);
    }
    // Before the rows are written: a fill that cannot give the region up is painted now, beneath them.
    consume(region);
    cairo_surface_flush(frame->surface());
    const int u = firstTap(x0, shiftX);
    // Rows lie far apart in memory: where only a few columns are drawn, the processor cannot see the
    // next row coming, and each would wait for memory.
    constexpr int rowsAhead = 4;
    const bool fetchAhead = columns * 4 <= 512;
    for (int y = y0; y < y0 + rows; ++y) {
        const int v = firstTap(y, shiftY);
        if (fetchAhead && y + rowsAhead < y0 + rows) {
            for (int byte = 0; byte < columns * 4 + 4; byte += 64) {
                __builtin_prefetch(reinterpret_cast<const char*>(frame->row(y + rowsAhead) + x0) + byte, 1);
                __builtin_prefetch(reinterpret_cast<const char*>(pixels.row(v + rowsAhead) + u) + byte);
            }
        }
        if (under) {
            graphics::shiftedRowOnto(frame->row(y) + x0, pixels.row(v) + u, pixels.row(v + 1) + u, columns,
                                     weightX, weightY, alpha8, *under);
        } else {
            graphics::shiftedRowOver(frame->row(y) + x0, pixels.row(v) + u, pixels.row(v + 1) + u, columns,
                                     weightX, weightY, alpha8, image->isOpaque());
        }
    }
    cairo_surface_mark_dirty_rectangle(frame->surface(), region.x, region.y, region.width, region.height);
    return region;
}

bool LayerPainter::compositeStore(const Layer& layer, double alpha)
{
    if (layer.storedArea.isEmpty()) {
        return true; // nothing to show
    }
    LayerRecord& record = *layer.record;
    View& view = *layer.view;
    GraphicsContext& g = *context_;
    const double s = g.pixelsPerPoint();
    const graphics::Point origin = deviceOrigin(g);
    const graphics::Point whole{std::floor(origin.x), std::floor(origin.y)};
    const graphics::Rect area = layer.storedArea;
    const PixelRect device = PixelRect::enclosing(toDevice(origin, s, area));
    if (device.isEmpty()) {
        return true;
    }
    // A clip above that cuts the content at a fraction of a pixel is drawn into the store, as the drawing
    // meets it in one step on the frame; clipping the copy again would fade the cut edge twice.
    auto cutting = clipsCutting(layer, device);
    StoreKey key{view.contentVersion(),
                 layer.frame.size,
                 view.bounds().origin,
                 layer.background,
                 {origin.x - whole.x, origin.y - whole.y},
                 s,
                 cutting,
                 area,
                 view.clockStep()};
    for (auto& shape : key.clips) {
        shape.origin = {shape.origin.x - whole.x, shape.origin.y - whole.y};
    }
    if (!record.store || !(record.storeKey == key) || view.drawsLiveContent()) {
        if (record.store && record.store->width() == device.width &&
            record.store->height() == device.height) {
            cairo_surface_flush(record.store->surface());
            std::memset(record.store->data(), 0,
                        std::size_t(record.store->stride()) * std::size_t(device.height));
            cairo_surface_mark_dirty(record.store->surface());
        } else {
            // Cleared now: a view may draw nothing at all.
            auto bitmap =
                graphics::Bitmap::create(device.width, device.height, graphics::Bitmap::Fill::clear);
            if (!bitmap) {
                record.store.reset();
                return false;
            }
            record.store = *bitmap;
        }
        // The store takes the frame's device space where it lies in it, and the clips and transform that
        // the frame has here: every coordinate comes out as on the frame, to the last bit, so that edges
        // and glyphs that lie exactly half way between two pixels round the same way.
        cairo_surface_set_device_offset(record.store->surface(), -device.x, -device.y);
        {
            auto store = GraphicsContext::create(record.store, s);
            for (const auto& shape : cutting) {
                placeAt(*store, shape.origin);
                store->clipToRoundedRect(shape.rect, shape.radius);
            }
            placeAt(*store, origin);
            const graphics::Rect local = localRect(layer);
            if (layer.clips) {
                store->clipToRoundedRect(local, layer.cornerRadius);
            }
            ViewPainter::paintBackground(view, *store, local);
            ViewPainter::paintDrawing(view, store);
        }
        cairo_surface_flush(record.store->surface());
        cairo_surface_set_device_offset(record.store->surface(), 0, 0);
        record.storeRect = {device.x - int(whole.x), device.y - int(whole.y), device.width, device.height};
        record.storeKey = std::move(key);
    }
    cairo_t* cr = g.cairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (!record.storeKey.clips.empty()) {
        // The store holds those clips already; only whole pixels are left to clip to.
        const PixelRect bound = clip_.intersection(layer.clipRect);
        cairo_reset_clip(cr);
        cairo_rectangle(cr, bound.x, bound.y, bound.width, bound.height);
        cairo_clip(cr);
    }
    cairo_set_source_surface(cr, record.store->surface(), whole.x + record.storeRect.x,
                             whole.y + record.storeRect.y);
    if (alpha < 1) {
        cairo_paint_with_alpha(cr, alpha);
    } else {
        cairo_paint(cr);
    }
    cairo_restore(cr);
    return true;
}

void LayerPainter::paintCurl(const Layer& layer, double alpha)
{
    ViewPainter::paintCurl(*context_, *layer.transition, localRect(layer), alpha,
                           [&] { paintBody(layer, alpha, false); });
}

void LayerPainter::paintDissolve(const Layer& layer, double alpha)
{
    GraphicsContext& g = *context_;
    LayerRecord& record = *layer.record;
    const auto& transition = *layer.transition;
    const graphics::Rect local = localRect(layer);
    const double s = g.pixelsPerPoint();
    const double scale = transition.snapshot ? transition.snapshot->scale() : s;
    auto& fresh = record.freshSnapshot;
    if (!fresh || record.freshScale != scale || record.freshSize != local.size) {
        fresh = ViewRenderer::contentImage(*layer.view, local.size, scale);
        record.freshScale = scale;
        record.freshSize = local.size;
    }
    if (!fresh || !fresh->hasBitmap()) {
        return;
    }
    const int w = fresh->pixelWidth();
    const int h = fresh->pixelHeight();
    const auto& old = transition.snapshot;
    const bool haveOld = old && old->hasBitmap() && old->pixelWidth() == w && old->pixelHeight() == h;
    const std::uint32_t weight = ViewRenderer::dissolveWeight(transition.progress);
    const graphics::Point origin = deviceOrigin(g);
    const bool pixelForPixel = scale == s && isWhole(origin.x) && isWhole(origin.y) &&
                               std::abs(local.width() * s - w) < 1e-9 &&
                               std::abs(local.height() * s - h) < 1e-9;
    if (pixelForPixel && groupDepth_ == 0 &&
        clipsCutting(layer, PixelRect::enclosing({origin.x, origin.y, double(w), double(h)})).empty()) {
        // Straight into the frame: the pixels the image below would paint, without the image.
        const int x0 = int(std::lround(origin.x));
        const int y0 = int(std::lround(origin.y));
        const PixelRect target = PixelRect{x0, y0, w, h}.intersection(clip_).intersection(layer.clipRect);
        if (target.isEmpty()) {
            return;
        }
        const auto& frame = g.target();
        cairo_surface_flush(frame->surface());
        const std::uint32_t alpha8 = maskAlpha(alpha);
        for (int y = target.y; y < target.maxY(); ++y) {
            const int u = target.x - x0;
            graphics::dissolveRowOver(frame->row(y) + target.x,
                                      haveOld ? old->bitmap()->row(y - y0) + u : nullptr,
                                      fresh->bitmap()->row(y - y0) + u, target.width, weight, alpha8);
        }
        cairo_surface_mark_dirty_rectangle(frame->surface(), target.x, target.y, target.width, target.height);
        return;
    }
    auto mixed = graphics::Bitmap::create(w, h, graphics::Bitmap::Fill::uninitialized);
    if (!mixed) {
        return;
    }
    for (int y = 0; y < h; ++y) {
        graphics::dissolveRow((*mixed)->row(y), haveOld ? old->bitmap()->row(y) : nullptr,
                              fresh->bitmap()->row(y), w, weight);
    }
    g.drawImageUpright(*graphics::Image::withBitmap(*mixed, fresh->scale()), local,
                       graphics::ContentMode::scaleToFill, std::nullopt, alpha);
}

bool LayerPainter::paintsApart(const Layer& layer, bool withoutBackground, PixelRect within) const
{
    std::vector<PixelRect> paints;
    bool apart = true;
    auto add = [&](PixelRect rect) {
        rect = rect.intersection(within);
        if (rect.isEmpty()) {
            return;
        }
        for (const auto& other : paints) {
            if (other.intersects(rect)) {
                apart = false;
            }
        }
        paints.push_back(rect);
        apart = apart && paints.size() <= maximumPaintsApart;
    };
    auto overlapsItself = [&](PixelRect rect) {
        if (rect.intersects(within)) {
            apart = false;
        }
    };
    auto visit = [&](auto&& self, const Layer& l, bool top) -> void {
        if (!apart) {
            return;
        }
        if (!top && l.alpha < 1) {
            add(l.subtreeRect); // composited as one, whichever way
            return;
        }
        if (l.hasShadow) {
            overlapsItself(l.shadowRect);
        }
        if (l.transition) {
            if (l.transition->isCurl()) {
                overlapsItself(l.contentRect);
            } else {
                add(l.contentRect);
            }
            return;
        }
        switch (l.state.content) {
        case LayerContent::none:
            break;
        case LayerContent::solid:
            if (!(top && withoutBackground)) {
                add(l.contentRect);
            }
            break;
        case LayerContent::image:
        case LayerContent::cached:
            add(l.contentRect);
            break;
        case LayerContent::direct:
            overlapsItself(l.contentRect);
            break;
        }
        for (const auto& child : l.children) {
            self(self, child, false);
        }
        if (l.hasBorder) {
            add(l.borderRect);
        }
    };
    visit(visit, layer, true);
    return apart;
}

bool LayerPainter::backgroundMatchesBeneath(const Layer& layer, PixelRect area) const
{
    if (layer.state.content != LayerContent::solid || !layer.background || layer.background->alpha < 1 ||
        layer.cornerRadius > 0 || layer.hasShadow || layer.roundedClipAbove || groupDepth_ > 0) {
        return false;
    }
    area = area.intersection(layer.subtreeRect);
    if (area.isEmpty() || !PixelRect::inside(layer.deviceRect).contains(area)) {
        return false;
    }
    for (const Layer* child = &layer; child->parent; child = child->parent) {
        const Layer& parent = *child->parent;
        if (parent.alpha < 1 || parent.transition) {
            return false;
        }
        for (const auto& sibling : parent.children) {
            if (&sibling == child) {
                break;
            }
            if (sibling.subtreeRect.intersects(area)) {
                return false;
            }
        }
        if (parent.state.content == LayerContent::solid && parent.background == layer.background &&
            parent.cornerRadius <= 0 && PixelRect::inside(parent.deviceRect).contains(area)) {
            return true;
        }
        if (parent.contentRect.intersects(area) || parent.shadowRect.intersects(area)) {
            return false;
        }
    }
    return backdrop_ == *layer.background;
}

} // namespace ui
