/*
 * Builds one frame's layer tree by walking a view hierarchy depth first, turning each shown view
 * into a Layer with device-pixel rectangles, clip and alpha chains, and a content kind chosen by
 * describeContent. A LayerRecords map kept by the caller across frames holds each view's previous
 * state. build compares each layer against its record and, when the layer changed, adds the old
 * and new rectangles to the damage region. prune damages and drops the records of views not
 * reached this frame. Layers are numbered in visiting order, and opaque rectangles are collected
 * in that same order, so visible can binary-search for the occluders painted later.
 */
#include "platform/ui/LayerTree.h"

#include "platform/graphics/Bitmap.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewPainter.h"

#include <algorithm>
#include <cmath>

namespace ui {

using graphics::PixelRect;

// What a parent passes down to each child's build: where the parent's bounds origin lands in
// device pixels, the clip rectangle and clip shapes gathered above, the alpha chain, and the flags
// that stop a child from counting as opaque.
struct LayerTree::Context {
    graphics::Point base; // device pixels of (0, 0) in the superview's bounds space
    PixelRect clipRect;
    bool rounded = false;
    std::vector<ClipShape> clips;
    std::vector<double> alphas;
    bool faded = false;
    bool inSnapshot = false;
    // Set only for the root, which is placed at device (0, 0) whatever its frame origin.
    bool isRoot = false;
};

namespace {

// Rejects frames with NaN or infinite edges or sizes, since every rectangle derived from them
// would inherit the bad value.
bool isFinite(graphics::Rect r)
{
    return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

} // namespace

LayerTree::LayerTree(View& root, double scale, PixelRect frame, LayerRecords& records,
                     std::uint64_t frameNumber)
    : scale_(scale), frame_(frame), records_(records), frameNumber_(frameNumber)
{
    Context context;
    context.clipRect = frame;
    context.isRoot = true;
    root_ = std::make_unique<Layer>();
    // A root that is hidden, fully transparent or non-finite leaves root_ null; its record is then
    // never stamped, so prune removes it.
    if (!build(root, nullptr, *root_, context)) {
        root_.reset();
    }
    // Prune runs after the walk so that every view reached this frame has stamped its record; a
    // record with an older stamp belongs to a view that is gone or no longer shown, and its last
    // rectangle is damaged.
    prune();
    // Damage from rectangles outside the frame, such as a moved view's old place, is cut to the
    // frame.
    damage_.intersect(frame_);
    // The clock counts as shown when some part of a clocked view's rectangle inside the frame is
    // left uncovered by opaque content painted after it; a spinner fully under an opaque view does
    // not count.
    clockShown_ = std::any_of(clocked_.begin(), clocked_.end(), [this](const Occluder& content) {
        return !visible(content.rect.intersection(frame_), content.order).isEmpty();
    });
}

// Returns the record keyed by the view's address, creating it on first sight, and stamps it with
// this frame's number so prune keeps it.
LayerRecord& LayerTree::recordFor(View& view)
{
    auto [it, inserted] = records_.try_emplace(&view);
    LayerRecord& record = it->second;
    // Identity is decided by the weak reference, since an address alone can be reused; a stale
    // record's shown rectangle is damaged before the record is reset.
    if (!inserted && record.view.lock().get() != &view) {
        // Another view now lives where a gone one did.
        if (record.shown) {
            damage_.add(record.ownRect);
        }
        record = LayerRecord{};
        inserted = true;
    }
    if (inserted) {
        record.view = view.weak_from_this();
    }
    record.seenInFrame = frameNumber_;
    return record;
}

void LayerTree::prune()
{
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->second.seenInFrame != frameNumber_) {
            if (it->second.shown) {
                damage_.add(it->second.ownRect);
            }
            // erase returns the next iterator, which keeps the loop valid while removing.
            it = records_.erase(it);
        } else {
            ++it;
        }
    }
}

// Caches view.drawingBounds() in the record and asks the view again only when its content version,
// bounds size or bounds origin differ from the cached ones, or when it draws live content.
const std::optional<graphics::Rect>& LayerTree::drawingBounds(View& view, LayerRecord& record)
{
    const auto bounds = view.bounds();
    if (!record.drawingKnown || record.drawingVersion != view.contentVersion() ||
        record.drawingSize != bounds.size || record.drawingBoundsOrigin != bounds.origin ||
        view.drawsLiveContent()) {
        record.drawingBounds = view.drawingBounds();
        record.drawingVersion = view.contentVersion();
        record.drawingSize = bounds.size;
        record.drawingBoundsOrigin = bounds.origin;
        record.drawingKnown = true;
    }
    return record.drawingBounds;
}

// Chooses how the layer's content reaches the frame and fills contentRect, opaqueRect and, for
// cached content, storedArea; build has already set deviceRect, localRect, clipRect and
// background.
void LayerTree::describeContent(View& view, Layer& layer)
{
    const double s = scale_;
    const graphics::Point origin = layer.deviceRect.origin;
    auto device = [&](graphics::Rect r) { return toDevice(origin, s, r); };
    const graphics::Rect local{0, 0, layer.frame.width(), layer.frame.height()};
    // A corner radius leaves the corners uncovered, so only a fully opaque, square background
    // counts as opaque.
    const bool opaqueBackground = layer.background && layer.background->alpha >= 1 && layer.cornerRadius <= 0;
    LayerContent& content = layer.state.content;
    if (layer.transition && !layer.transition->isCurl()) {
        // A cross-dissolve shows its own snapshots instead.
        content = LayerContent::none;
        layer.contentRect = layer.localRect;
        return;
    }
    // A view that draws nothing of its own paints at most its background, over its clipped local
    // rectangle.
    if (!view.drawsOwnContent()) {
        content = layer.background ? LayerContent::solid : LayerContent::none;
        if (layer.background) {
            layer.contentRect = layer.localRect;
            layer.opaqueRect = opaqueBackground ? PixelRect::inside(layer.deviceRect) : PixelRect{};
        }
        return;
    }
    const auto& drawing = drawingBounds(view, *layer.record);
    const auto boundsOrigin = view.bounds().origin;
    // An image view takes the image path only when it has no background colour and known drawing
    // bounds; otherwise it falls through to the general cached or direct path.
    if (auto* imageView = dynamic_cast<ImageView*>(&view); imageView && !layer.background && drawing) {
        content = LayerContent::image;
        // Drawing bounds are in the view's bounds space; subtracting the bounds origin moves them
        // into local space, where (0, 0) is the frame's top-left.
        graphics::Rect placed = drawing->offsetBy(-boundsOrigin.x, -boundsOrigin.y);
        if (layer.clips) {
            placed = placed.intersection(local);
        }
        layer.contentRect = PixelRect::enclosing(device(placed)).intersection(layer.clipRect);
        const auto& image = imageView->image();
        if (image && image->isOpaque() && image->renderingMode() != graphics::RenderingMode::alwaysTemplate &&
            !(layer.clips && layer.cornerRadius > 0)) {
            layer.opaqueRect = PixelRect::inside(device(placed));
        }
        return;
    }
    // Direct drawing spans the clipped local rectangle when the view clips, and otherwise
    // everything the clip above allows, since unclipped drawing may reach past the frame.
    const PixelRect whole = layer.clips ? layer.localRect : layer.clipRect;
    if (drawing) {
        graphics::Rect area = drawing->offsetBy(-boundsOrigin.x, -boundsOrigin.y);
        // A background fills the whole local rectangle, so the stored area must include it.
        if (layer.background) {
            area = area.united(local);
        }
        if (layer.clips) {
            area = area.intersection(local);
        }
        // Only what can show is kept: a text far longer than its view stores no more than the screen.
        const auto& shown = layer.clipRect;
        // The device clip is mapped back to local points: with origin (100, 50), scale 2 and a
        // clip at x 120, y 50, 200 by 100, the kept area is x 10, y 0, 100 by 50.
        area = area.intersection(
            {(shown.x - origin.x) / s, (shown.y - origin.y) / s, shown.width / s, shown.height / s});
        const PixelRect stored = PixelRect::enclosing(device(area));
        // An empty area is cached because there is nothing to store; any other area must pass
        // Bitmap::checkSize.
        if (area.isEmpty() || graphics::Bitmap::checkSize(stored.width, stored.height)) {
            content = LayerContent::cached;
            layer.storedArea = area;
            layer.contentRect = stored.intersection(layer.clipRect);
        } else {
            // Too large to keep: drawn where it shows instead.
            content = LayerContent::direct;
            layer.contentRect = whole;
        }
    } else {
        content = LayerContent::direct;
        layer.contentRect = whole;
    }
    // Reached only for cached and direct content, because the image path returns with its own
    // opacity.
    layer.opaqueRect = opaqueBackground ? PixelRect::inside(layer.deviceRect) : PixelRect{};
}

// Fills one layer for view and recurses into its subviews; it returns false, recording nothing,
// when the view does not show. A parent is numbered before its children and a child before later
// siblings, so order runs from back to front.
bool LayerTree::build(View& view, Layer* parent, Layer& layer, const Context& context)
{
    const double alpha = view.presentationAlpha();
    // The negated comparison also rejects a NaN alpha.
    if (view.isHidden() || !(alpha > 0)) {
        return false;
    }
    const auto frame = view.presentationFrame();
    if (!isFinite(frame)) {
        return false; // one broken frame must not poison everything drawn after it
    }
    const double s = scale_;
    // The same sums, in the same order, as the drawing context's translations make.
    const graphics::Point origin = context.isRoot ? graphics::Point{0, 0}
                                                  : graphics::Point{s * frame.minX() + context.base.x,
                                                                    s * frame.minY() + context.base.y};
    const graphics::Rect local{0, 0, frame.width(), frame.height()};
    // Stamping the record here marks the view as seen, even when it later proves unchanged.
    LayerRecord& record = recordFor(view);

    layer.view = &view;
    layer.record = &record;
    layer.parent = parent;
    layer.frame = frame;
    layer.alpha = alpha;
    layer.deviceRect = toDevice(origin, s, local);
    layer.clips = view.clipsToBounds();
    layer.cornerRadius = ViewPainter::cornerRadius(view, local);
    if (auto background = view.presentationBackgroundColor(); background && !background->isClear()) {
        layer.background = background;
    }
    layer.transition = Animator::transitionState(view);
    layer.hasShadow = ViewPainter::hasShadow(view);
    layer.hasBorder = ViewPainter::hasBorder(view);
    // Fading passes downwards: the child of a half-transparent view is faded even at alpha 1.
    layer.faded = context.faded || alpha < 1;
    layer.inSnapshot = context.inSnapshot;
    layer.clipRect = context.clipRect;
    layer.roundedClipAbove = context.rounded;
    // localRect is the device rectangle rounded outward and cut to what the clips above let show.
    layer.localRect = PixelRect::enclosing(layer.deviceRect).intersection(context.clipRect);

    describeContent(view, layer);
    if (layer.transition) {
        // The old content covers the view while it curls away.
        layer.contentRect = layer.contentRect.united(layer.localRect);
    }
    if (layer.hasShadow) {
        const auto shadow = ViewPainter::shadowRect(view, local);
        layer.shadowRect = PixelRect::enclosing(toDevice(origin, s, shadow)).intersection(context.clipRect);
    }
    if (layer.hasBorder) {
        layer.borderRect = layer.localRect;
    }
    // ownRect is everything this view itself paints, and it is the rectangle damage is taken from.
    layer.ownRect = layer.shadowRect.united(layer.contentRect).united(layer.borderRect);
    layer.order = order_++;
    // Content under a translucent ancestor, inside a snapshot, under a rounded clip or during a
    // transition may not cover what lies beneath, so it never occludes.
    if (layer.faded || layer.inSnapshot || layer.roundedClipAbove || layer.transition) {
        layer.opaqueRect = {};
    }
    layer.opaqueRect = layer.opaqueRect.intersection(context.clipRect);
    // Occluders are appended in increasing order, which the binary search in visible relies on.
    if (!layer.opaqueRect.isEmpty()) {
        occluders_.push_back({layer.opaqueRect, layer.order});
    }

    const auto bounds = view.bounds();
    LayerState& state = layer.state;
    state.origin = origin;
    state.size = frame.size;
    const bool drawsInBoundsSpace = state.content == LayerContent::cached ||
                                    state.content == LayerContent::direct ||
                                    state.content == LayerContent::image;
    // Solid and empty content does not depend on the bounds origin, so the origin is zeroed for
    // them; scrolling such a view then is not a content change.
    state.boundsOrigin = drawsInBoundsSpace ? bounds.origin : graphics::Point{};
    // The alpha chain holds each ancestor's alpha, root first, followed by this view's.
    state.alphas = context.alphas;
    state.alphas.push_back(alpha);
    state.clips = context.clips;
    state.contentVersion = view.contentVersion();
    state.background = layer.background;
    if (layer.transition) {
        state.snapshot = layer.transition->snapshot.get();
        state.transition = layer.transition->kind;
        state.progress = layer.transition->progress;
    }
    state.inSnapshot = layer.inSnapshot;
    state.live = view.drawsLiveContent();
    live_ = live_ || state.live;
    state.clockStep = view.clockStep();
    if (state.clockStep) {
        // The whole ownRect is kept here; the constructor later checks whether any of it is
        // uncovered.
        clocked_.push_back({layer.ownRect, layer.order});
    }

    Context inside;
    // base maps this view's bounds space to device pixels: with origin (20, 40), scale 2 and
    // bounds origin (0, 30), base is (20, -20), so a child at frame y 30 lands at device y 40, the
    // parent's top edge.
    inside.base = {s * -bounds.minX() + origin.x, s * -bounds.minY() + origin.y};
    inside.clipRect = context.clipRect;
    inside.rounded = context.rounded;
    inside.clips = context.clips;
    inside.alphas = state.alphas;
    inside.faded = layer.faded;
    inside.inSnapshot = context.inSnapshot;
    if (layer.transition) {
        // A curl limits children to the part it has uncovered; a cross-dissolve keeps the whole
        // local rectangle but marks children as inside a snapshot, so they count for damage yet
        // never occlude.
        ClipShape shown{origin, local, 0};
        if (layer.transition->isCurl()) {
            shown.rect = layer.transition->uncoveredPart(local);
        } else {
            inside.inSnapshot = true;
        }
        inside.clipRect = inside.clipRect.intersection(PixelRect::enclosing(shown.deviceRect(s)));
        inside.clips.push_back(shown);
    }
    if (layer.clips) {
        // Clipping narrows the rectangle for children, records the clip shape with its corner
        // radius, and with a radius marks everything below as rounded-clipped.
        inside.clipRect = inside.clipRect.intersection(PixelRect::enclosing(layer.deviceRect));
        inside.clips.push_back({origin, local, layer.cornerRadius});
        inside.rounded = inside.rounded || layer.cornerRadius > 0;
    }

    // Copy: a draw or layout hook must not change what this walk visits.
    const auto subviews = view.subviews();
    // Reserving first keeps the vector from reallocating while children are added, so each built
    // child's address, which its own children keep as their parent pointer, stays valid.
    layer.children.reserve(subviews.size());
    std::vector<const View*> shownChildren;
    bool descendantsChanged = false;
    for (const auto& child : subviews) {
        layer.children.emplace_back();
        // A child that does not show is dropped again; its record is left unstamped, so prune
        // damages the place where it last was.
        if (!build(*child, &layer, layer.children.back(), inside)) {
            layer.children.pop_back();
            continue;
        }
        const Layer& built = layer.children.back();
        shownChildren.push_back(child.get());
        descendantsChanged = descendantsChanged || built.changed || built.descendantsChanged;
    }
    // lastOrder is the highest number given inside this subtree, so the subtree spans order
    // through lastOrder.
    layer.lastOrder = order_ - 1;
    layer.subtreeRect = layer.ownRect;
    for (const auto& child : layer.children) {
        layer.subtreeRect = layer.subtreeRect.united(child.subtreeRect);
    }

    // The comparison uses the previous frame's record, which is overwritten only below.
    layer.changed = !record.shown || !record.state.sameAs(state) || record.ownRect != layer.ownRect;
    // The list of shown children also catches children being reordered, added or removed when each
    // child is itself unchanged.
    layer.descendantsChanged = descendantsChanged || record.children != shownChildren;
    // Any difference in what this view draws drops the kept snapshot, as does a change among its
    // descendants; a move or alpha change of this view alone does not.
    const bool contentChanged =
        !record.shown || state.live || record.state.clockStep != state.clockStep ||
        record.state.contentVersion != state.contentVersion || record.state.size != state.size ||
        record.state.background != state.background || record.state.boundsOrigin != state.boundsOrigin;
    if (contentChanged || layer.descendantsChanged) {
        record.freshSnapshot.reset();
    }
    if (layer.changed) {
        // Damage covers both where the layer was and where it is now, so a moved view repaints its
        // old place.
        if (record.shown) {
            damage_.add(record.ownRect);
        }
        damage_.add(layer.ownRect);
    }
    record.shown = true;
    record.state = state;
    record.ownRect = layer.ownRect;
    record.children = std::move(shownChildren);
    return true;
}

// Starts from rect and subtracts each opaque rectangle with a greater order, stopping once nothing
// is left. upper_bound finds the first occluder painted after order, which works only because
// occluders_ is sorted by order.
graphics::Region LayerTree::visible(PixelRect rect, int order) const
{
    graphics::Region region(rect);
    auto first = std::upper_bound(occluders_.begin(), occluders_.end(), order,
                                  [](int value, const Occluder& occluder) { return value < occluder.order; });
    for (auto it = first; it != occluders_.end() && !region.isEmpty(); ++it) {
        // The intersects test only saves work, since subtracting a disjoint rectangle would leave
        // the region as it was.
        if (it->rect.intersects(rect)) {
            region.subtract(it->rect);
        }
    }
    return region;
}

} // namespace ui
