/*
 * Implements the base view: geometry with autoresizing of subviews, look properties, the subview
 * tree, first-responder handling through the root window, hit testing, coordinate conversion, a
 * constraint-driven layout pass and display invalidation. Layout and display flags are also
 * gathered on the root: setNeedsLayout and markHierarchyNeedsDisplay mark it, layoutIfNeeded
 * always runs from it, and hierarchyVersion reads it. Setters compare first, tell Animator the old
 * and new value of an animated property before storing it, and then mark layout or display dirty.
 */
#include "platform/ui/View.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace ui {

namespace {

// Returned by tintColor when neither this view nor any ancestor sets a tint.
const graphics::Color systemTint = graphics::Color::rgb(0, 122.0 / 255, 1);
// More rounds than any real hierarchy needs; a layoutSubviews that keeps dirtying itself stops here.
constexpr int maxLayoutRounds = 8;

// One sequence for every view, so that no two changes anywhere share a number.
std::uint64_t nextVersion()
{
    static std::uint64_t version = 0;
    // Pre-increment, so the first version handed out is 1.
    return ++version;
}

// Set by the default `draw`, which is how a class that keeps it is told apart (a view's own draw may
// draw other views).
thread_local const View* defaultDrawOf = nullptr;

} // namespace

std::shared_ptr<View> View::create(graphics::Rect frame)
{
    return std::make_shared<View>(frame);
}

View::View(graphics::Rect frame) : frame_(frame) {}

View::~View() = default;

std::string View::debugName() const
{
    // A view with identifier "x" reads as its class name followed by 'x' in quotes.
    return identifier_.empty() ? className() : className() + " '" + identifier_ + "'";
}

namespace {

void describe(const View& view, int depth, std::string& out)
{
    const auto f = view.frame();
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, " (%g, %g, %g, %g)", f.minX(), f.minY(), f.width(), f.height());
    // Two spaces of indent per level of depth.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += view.debugName();
    out += numbers;
    out += '\n';
    for (const auto& child : view.subviews()) {
        describe(*child, depth + 1, out);
    }
}

} // namespace

std::string View::recursiveDescription() const
{
    std::string out;
    describe(*this, 0, out);
    return out;
}

// ---- geometry

void View::setFrame(graphics::Rect frame)
{
    if (frame == frame_) {
        return;
    }
    // Called before frame_ changes, so Animator sees the old value.
    Animator::propertyWillChange(*this, AnimatedProperty::frame, frame_, frame);
    const bool resized = frame.size != frame_.size;
    // Kept because resizeSubviews needs the size from before the change.
    const graphics::Size oldSize = frame_.size;
    frame_ = frame;
    if (resized) {
        resizeSubviews(oldSize);
        setNeedsLayout();
        setNeedsDisplay();
    } else {
        markHierarchyNeedsDisplay();
    }
}

namespace {

// One axis of a subview's frame after its superview's length went from `oldLength` by `delta`: the
// flexible parts share the change in proportion to their lengths (evenly when all are zero).
std::pair<double, double> resizeAxis(double origin, double length, double oldLength, double delta,
                                     bool flexibleLead, bool flexibleLength, bool flexibleTrail)
{
    // Example: origin 10, length 80, oldLength 100, delta +50, flexible length and trailing
    // margin: trail 10, parts {0, 80, 10}, total 90, so the length grows by 50 * 80 / 90 ≈ 44.4 to
    // 124.4 and the origin stays 10.
    const double trail = oldLength - origin - length;
    // A margin the subview reaches past counts as none.
    const double parts[] = {flexibleLead ? std::max(origin, 0.0) : 0, flexibleLength ? length : 0,
                            flexibleTrail ? std::max(trail, 0.0) : 0};
    const int flexible = int(flexibleLead) + int(flexibleLength) + int(flexibleTrail);
    if (flexible == 0) {
        return {origin, length};
    }
    const double total = parts[0] + parts[1] + parts[2];
    auto share = [&](int i, bool isFlexible) {
        if (!isFlexible) {
            return 0.0;
        }
        // With every flexible part at zero length, e.g. a zero-width view flexible in width only,
        // the change is split evenly.
        return total > 0 ? delta * parts[i] / total : delta / flexible;
    };
    // The trailing margin's share is not returned; it is whatever room is left past the new
    // length.
    return {origin + share(0, flexibleLead), length + share(1, flexibleLength)};
}

} // namespace

void View::resizeSubviews(graphics::Size oldSize)
{
    // A superview that had no size yet gives its subviews nothing to keep their margins from.
    const bool horizontal = oldSize.width > 0 && frame_.width() != oldSize.width;
    // Each axis is resized only when its length really changed.
    const bool vertical = oldSize.height > 0 && frame_.height() != oldSize.height;
    if (!horizontal && !vertical) {
        return;
    }
    // Iterates a copy, so a change to subviews_ during a child's setFrame cannot disturb the loop.
    const auto children = subviews_;
    for (const auto& child : children) {
        const AutoresizingMask mask = child->autoresizingMask_;
        // No mask, or a child that does not translate its mask into constraints, keeps its frame.
        if (mask == 0 || !child->translatesAutoresizingMask_) {
            continue;
        }
        graphics::Rect frame = child->frame_;
        if (horizontal) {
            // Margins are measured from the bounds origin, which is taken off here and added back
            // below.
            const auto [x, width] = resizeAxis(
                frame.minX() - boundsOrigin_.x, frame.width(), oldSize.width, frame_.width() - oldSize.width,
                (mask & autoresizingFlexibleLeftMargin) != 0, (mask & autoresizingFlexibleWidth) != 0,
                (mask & autoresizingFlexibleRightMargin) != 0);
            frame = {x + boundsOrigin_.x, frame.minY(), width, frame.height()};
        }
        if (vertical) {
            const auto [y, height] = resizeAxis(
                frame.minY() - boundsOrigin_.y, frame.height(), oldSize.height,
                frame_.height() - oldSize.height, (mask & autoresizingFlexibleTopMargin) != 0,
                (mask & autoresizingFlexibleHeight) != 0, (mask & autoresizingFlexibleBottomMargin) != 0);
            frame = {frame.minX(), y + boundsOrigin_.y, frame.width(), height};
        }
        // Through setFrame, a resized child in turn resizes its own subviews.
        child->setFrame(frame);
    }
}

void View::setBounds(graphics::Rect bounds)
{
    // Bounds keep the center fixed: the frame takes the new size around the old center, and the
    // bounds origin shifts the content.
    const graphics::Point c = center();
    boundsOrigin_ = bounds.origin;
    setFrame({c.x - bounds.width() / 2, c.y - bounds.height() / 2, bounds.width(), bounds.height()});
    // Needed because a new bounds origin with the same size leaves the frame alone, and setFrame
    // then returns early.
    markHierarchyNeedsDisplay();
}

void View::setCenter(graphics::Point center)
{
    setFrame(
        {center.x - frame_.width() / 2, center.y - frame_.height() / 2, frame_.width(), frame_.height()});
}

// ---- look

void View::setAlpha(double alpha)
{
    // NaN becomes 0 and anything else is clamped to 0…1, so setAlpha(2) stores 1.
    alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) {
        return;
    }
    Animator::propertyWillChange(*this, AnimatedProperty::alpha, alpha_, alpha);
    alpha_ = alpha;
    markHierarchyNeedsDisplay();
}

void View::setHidden(bool hidden)
{
    if (hidden == hidden_) {
        return;
    }
    hidden_ = hidden;
    markHierarchyNeedsDisplay();
}

void View::setBackgroundColor(std::optional<graphics::Color> color)
{
    if (color == backgroundColor_) {
        return;
    }
    // An absent color is animated as the clear color.
    Animator::propertyWillChange(*this, AnimatedProperty::backgroundColor,
                                 backgroundColor_.value_or(graphics::Color::clearColor()),
                                 color.value_or(graphics::Color::clearColor()));
    backgroundColor_ = color;
    setNeedsDisplay();
}

graphics::Color View::tintColor() const
{
    // The nearest view up the superview chain with its own tint wins.
    for (const View* view = this; view; view = view->superview_.lock().get()) {
        if (view->tintColor_) {
            return *view->tintColor_;
        }
    }
    return systemTint;
}

void View::setTintColor(std::optional<graphics::Color> color)
{
    if (color == tintColor_) {
        return;
    }
    tintColor_ = color;
    // Subviews without a tint of their own draw with this one.
    markSubtreeNeedsDisplay();
    // Only this view's hook runs; subviews are only marked for redraw.
    tintColorDidChange();
}

void View::setContentMode(ContentMode mode)
{
    if (mode == contentMode_) {
        return;
    }
    contentMode_ = mode;
    setNeedsDisplay();
}

void View::setClipsToBounds(bool clips)
{
    if (clips == clipsToBounds_) {
        return;
    }
    clipsToBounds_ = clips;
    setNeedsDisplay();
}

namespace {

// Reports whether the value changed, so each setter redraws only on a real change.
template <typename T> bool assign(T& member, const T& value)
{
    if (member == value) {
        return false;
    }
    member = value;
    return true;
}

} // namespace

void View::setCornerRadius(double radius)
{
    // A negative radius is stored as 0, so setting -3 when it is already 0 changes nothing.
    if (assign(cornerRadius_, std::max(0.0, radius))) {
        setNeedsDisplay();
    }
}

void View::setBorderWidth(double width)
{
    if (assign(borderWidth_, std::max(0.0, width))) {
        setNeedsDisplay();
    }
}

void View::setBorderColor(graphics::Color color)
{
    if (assign(borderColor_, color)) {
        setNeedsDisplay();
    }
}

void View::setShadowColor(graphics::Color color)
{
    if (assign(shadowColor_, color)) {
        setNeedsDisplay();
    }
}

void View::setShadowOffset(graphics::Size offset)
{
    if (assign(shadowOffset_, offset)) {
        setNeedsDisplay();
    }
}

void View::setShadowRadius(double radius)
{
    if (assign(shadowRadius_, std::max(0.0, radius))) {
        setNeedsDisplay();
    }
}

void View::setShadowOpacity(double opacity)
{
    if (assign(shadowOpacity_, std::clamp(opacity, 0.0, 1.0))) {
        setNeedsDisplay();
    }
}

// ---- hierarchy

void View::addSubview(const std::shared_ptr<View>& view)
{
    insertSubview(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index)
{
    if (!view) {
        // A null view or a cycle is a programming error and throws std::logic_error.
        throw std::logic_error("insertSubview: null view into " + debugName());
    }
    // isDescendantOf does not count the view itself, hence the separate identity check.
    if (view.get() == this || isDescendantOf(*view)) {
        throw std::logic_error("insertSubview: " + view->debugName() + " would contain itself");
    }
    // Taken before the move so notifyMovedToWindow can compare it with the window afterwards.
    const bool hadWindow = view->window() != nullptr;
    if (view->superview().get() == this) {
        // Re-ordering among siblings keeps constraints and window.
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        const auto oldIndex = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // The erase shifted later elements down one. Example: moving b in [a, b, c, d] to index 3
        // erases it first, turns 3 into 2, and yields [a, c, b, d], still just before d.
        if (index > oldIndex) {
            --index;
        }
        // An index past the end appends.
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())),
                         view);
        // What it now covers or lets through is its own drawing and everything under it.
        view->markSubtreeRedrawn();
        return;
    }
    // `view` may refer to an element of the old parent's list, which removeFromSuperview erases;
    // this copy keeps the view owned in between.
    auto keepAlive = view;
    view->removeFromSuperview();
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())),
                     view);
    // The superview is set before the hooks run, so didMoveToSuperview sees the new parent.
    view->superview_ = weak_from_this();
    view->didMoveToSuperview();
    view->notifyMovedToWindow(hadWindow);
    view->setNeedsLayout();
    setNeedsLayout();
    markHierarchyNeedsDisplay();
}

void View::removeFromSuperview()
{
    auto parent = superview();
    if (!parent) {
        return;
    }
    // Keeps this view alive while it is erased from the parent's list.
    auto self = shared_from_this();
    const bool hadWindow = window() != nullptr;
    if (hadWindow) {
        if (auto w = window(); w && w->firstResponder() &&
                               (w->firstResponder() == self || w->firstResponder()->isDescendantOf(*this))) {
            // The first responder in the leaving subtree resigns by force, before the subtree
            // loses its window.
            w->firstResponder()->resign(true);
        }
    }
    // Must run while the superview link still exists, because it walks the ancestors through it.
    detachConstraintsLeaving(*this);
    parent->setNeedsLayout();
    parent->markHierarchyNeedsDisplay();
    auto& siblings = parent->subviews_;
    // Every copy of this view in the list is erased.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    superview_.reset();
    // The hooks run after the link is cleared, so they see no superview.
    didMoveToSuperview();
    notifyMovedToWindow(hadWindow);
}

void View::detachConstraintsLeaving(View& leavingRoot)
{
    auto inLeaving = [&leavingRoot](const std::shared_ptr<View>& v) {
        return v && (v.get() == &leavingRoot || v->isDescendantOf(leavingRoot));
    };
    for (auto ancestor = leavingRoot.superview(); ancestor; ancestor = ancestor->superview()) {
        // Collected first, because removeConstraint erases from the same constraints_ being
        // scanned.
        std::vector<std::shared_ptr<Constraint>> leaving;
        for (const auto& c : ancestor->constraints_) {
            if (inLeaving(c->firstItem()) || inLeaving(c->secondItem())) {
                leaving.push_back(c);
            }
        }
        for (const auto& c : leaving) {
            ancestor->removeConstraint(c);
        }
    }
}

void View::notifyMovedToWindow(bool hadWindow)
{
    const bool hasWindow = window() != nullptr;
    // Hooks fire only when having a window actually changed.
    if (hadWindow == hasWindow) {
        return;
    }
    // Copy: a hook may change the subviews.
    auto children = subviews_;
    // This view's hook runs before its children's, and each child works out its own new window
    // state.
    didMoveToWindow();
    for (const auto& child : children) {
        child->notifyMovedToWindow(hadWindow);
    }
    if (hasWindow) {
        // A view owned by a controller also tells that controller, but only on gaining a window.
        if (auto controller = std::dynamic_pointer_cast<ViewController>(owningResponder_.lock())) {
            controller->rootViewMovedToWindow();
        }
    }
}

bool View::isDescendantOf(const View& view) const
{
    for (auto parent = superview(); parent; parent = parent->superview()) {
        if (parent.get() == &view) {
            return true;
        }
    }
    return false;
}

View* View::root()
{
    View* view = this;
    while (auto parent = view->superview()) {
        view = parent.get();
    }
    return view;
}

const View* View::root() const
{
    return const_cast<View*>(this)->root();
}

std::shared_ptr<Window> View::window() const
{
    View* top = const_cast<View*>(root());
    // Only a tree whose root is a Window has one; a detached tree gives null.
    if (auto* window = dynamic_cast<Window*>(top)) {
        return std::static_pointer_cast<Window>(window->shared_from_this());
    }
    return nullptr;
}

std::shared_ptr<View> View::viewWithIdentifier(const std::string& identifier)
{
    // Depth-first, this view before its subviews, and earlier subviews before later ones; the
    // first match wins.
    if (identifier_ == identifier) {
        return shared_from_this();
    }
    for (const auto& child : subviews_) {
        if (auto found = child->viewWithIdentifier(identifier)) {
            return found;
        }
    }
    return nullptr;
}

// ---- responder chain

std::shared_ptr<Responder> View::nextResponder() const
{
    // An owning responder, such as a controller, comes before the superview.
    if (auto owner = owningResponder_.lock()) {
        return owner;
    }
    return superview();
}

bool View::becomeFirstResponder()
{
    // Fails without touching the window when the view cannot become first responder or has no
    // window.
    if (!canBecomeFirstResponder()) {
        return false;
    }
    auto w = window();
    if (!w) {
        return false;
    }
    auto current = w->firstResponder();
    if (current.get() == this) {
        return true;
    }
    // If the current first responder refuses to resign, it stays and this call fails.
    if (current && !current->resignFirstResponder()) {
        return false;
    }
    // Stored before the hook, so didBecomeFirstResponder already sees this view as first
    // responder.
    w->firstResponder_ = weak_from_this();
    didBecomeFirstResponder();
    return true;
}

bool View::resignFirstResponder()
{
    return resign(false);
}

bool View::resign(bool force)
{
    auto w = window();
    // A view that is not first responder has nothing to resign, and that counts as success.
    if (!w || w->firstResponder().get() != this) {
        return true;
    }
    // force skips shouldResignFirstResponder.
    if (!force && !shouldResignFirstResponder()) {
        return false;
    }
    // Cleared before the hook, so didResignFirstResponder sees no first responder.
    w->firstResponder_.reset();
    didResignFirstResponder();
    return true;
}

bool View::isFirstResponder() const
{
    auto w = window();
    return w && w->firstResponder().get() == this;
}

bool View::endEditing(bool force)
{
    auto w = window();
    if (!w) {
        return true;
    }
    auto current = w->firstResponder();
    // True when nothing in this subtree is first responder.
    if (!current || (current.get() != this && !current->isDescendantOf(*this))) {
        return true;
    }
    return current->resign(force);
}

// ---- hit testing and conversion

std::shared_ptr<View> View::hitTest(graphics::Point point)
{
    // A hidden, disabled or nearly transparent view (alpha below 0.01) takes no hits, and neither
    // does anything under it.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || !pointInside(point)) {
        return nullptr;
    }
    // The last subview is drawn on top, so it is tested first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& child = *it;
        // Each child gets the point in its own coordinates.
        if (auto hit = child->hitTest(child->convertPointFromView(point, this))) {
            return hit;
        }
    }
    return shared_from_this();
}

bool View::pointInside(graphics::Point point) const
{
    return bounds().contains(point);
}

namespace {

// The offset that turns this view's coordinates into its root's.
graphics::Point originInRoot(const View& view)
{
    // Example: a view at frame origin (10, 20) inside a parent at (5, 5), with all bounds origins
    // at zero, gets (15, 25).
    graphics::Point origin{0, 0};
    const View* current = &view;
    while (auto parent = current->superview()) {
        const auto frame = current->frame();
        const auto bounds = current->bounds();
        origin.x += frame.origin.x - bounds.origin.x;
        origin.y += frame.origin.y - bounds.origin.y;
        current = parent.get();
    }
    // The root's own bounds origin shifts its content too.
    origin.x -= current->bounds().origin.x;
    origin.y -= current->bounds().origin.y;
    return origin;
}

} // namespace

graphics::Point View::convertPointToView(graphics::Point point, const View* view) const
{
    const auto from = originInRoot(*this);
    const graphics::Point inRoot{point.x + from.x, point.y + from.y};
    // No target view means the root's coordinates.
    if (!view) {
        return inRoot;
    }
    const auto to = originInRoot(*view);
    return {inRoot.x - to.x, inRoot.y - to.y};
}

graphics::Point View::convertPointFromView(graphics::Point point, const View* view) const
{
    if (!view) {
        const auto to = originInRoot(*this);
        return {point.x - to.x, point.y - to.y};
    }
    return view->convertPointToView(point, this);
}

graphics::Rect View::convertRectToView(graphics::Rect rect, const View* view) const
{
    // Only the origin is converted; the size is kept as it is.
    return {convertPointToView(rect.origin, view), rect.size};
}

// ---- layout

void View::setNeedsLayout()
{
    needsLayout_ = true;
    // The root gets the flag too, because layoutIfNeeded checks only the root.
    markHierarchyNeedsLayout();
}

void View::markHierarchyNeedsLayout()
{
    View* top = root();
    if (top->inLayoutPass_) {
        // During a pass only this flag is set, and the running pass turns it into another round.
        top->layoutDirtyDuringPass_ = true;
        return;
    }
    top->needsLayout_ = true;
    // Only the root's display flags are touched here.
    top->markHierarchyNeedsDisplay();
}

void View::invalidateIntrinsicContentSize()
{
    setNeedsLayout();
    if (auto parent = superview()) {
        // The parent is marked too, since a changed intrinsic size can change how its subviews are
        // laid out.
        parent->setNeedsLayout();
    }
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates)
{
    if (translates == translatesAutoresizingMask_) {
        return;
    }
    translatesAutoresizingMask_ = translates;
    setNeedsLayout();
}

const LayoutReport& View::lastLayoutReport() const
{
    static const LayoutReport empty;
    const View* top = root();
    // An empty report is returned until the root has run a layout pass.
    return top->layoutReport_ ? *top->layoutReport_ : empty;
}

void View::layoutIfNeeded()
{
    View* top = root();
    if (!top->needsLayout_ || top->inLayoutPass_) {
        return; // when a layoutSubviews asks for layout, the running pass covers it
    }
    if (!top->layoutReport_) {
        top->layoutReport_ = std::make_unique<LayoutReport>();
    }
    // A copy, so the new report can be compared with it after the pass.
    const LayoutReport previous = *top->layoutReport_;
    top->inLayoutPass_ = true;
    // A pass runs at most maxLayoutRounds rounds, and only while the root stays dirty.
    for (int round = 0; round < maxLayoutRounds && top->needsLayout_; ++round) {
        top->needsLayout_ = false;
        top->layoutDirtyDuringPass_ = false;
        *top->layoutReport_ = LayoutSolver::solve(*top);
        top->runLayoutHooks(true);
        // A hook that resized views or changed constraints asks for one more round.
        top->needsLayout_ = top->layoutDirtyDuringPass_;
    }
    top->inLayoutPass_ = false;
    // Cleared even when the round limit was reached while still dirty, so the next layoutIfNeeded
    // does nothing until something marks layout again.
    top->needsLayout_ = false;
    // A layout that stays broken is reported once, not at every pass.
    if (!(*top->layoutReport_ == previous)) {
        LayoutSolver::printReport(*top->layoutReport_);
    }
}

void View::applyLayoutFrame(graphics::Rect frame)
{
    // Unlike setFrame, this neither resizes subviews by their masks nor marks layout, which would
    // start new rounds.
    if (frame == frame_) {
        return;
    }
    if (frame.size != frame_.size) {
        // A new size makes runLayoutHooks call this view's layoutSubviews in the same round.
        layoutSizeChanged_ = true;
        // Set directly, so contentVersion_ is not advanced.
        needsDisplay_ = true;
    }
    Animator::propertyWillChange(*this, AnimatedProperty::frame, frame_, frame);
    frame_ = frame;
    markHierarchyNeedsDisplay();
}

void View::runLayoutHooks(bool isRoot)
{
    // The root always gets layoutSubviews; any other view only when marked or resized.
    if (needsLayout_ || layoutSizeChanged_ || isRoot) {
        needsLayout_ = false;
        layoutSizeChanged_ = false;
        layoutSubviews();
    }
    // A copy, since layoutSubviews may add or remove subviews.
    auto children = subviews_;
    for (const auto& child : children) {
        child->runLayoutHooks(false);
    }
}

void View::addConstraint(const std::shared_ptr<Constraint>& constraint)
{
    Constraint::install(constraint, *this);
}

void View::addConstraints(const std::vector<std::shared_ptr<Constraint>>& constraints)
{
    for (const auto& c : constraints) {
        addConstraint(c);
    }
}

void View::removeConstraint(const std::shared_ptr<Constraint>& constraint)
{
    auto it = std::find(constraints_.begin(), constraints_.end(), constraint);
    if (it == constraints_.end()) {
        return;
    }
    // Keeps the constraint alive after it is erased, so markUninstalled can still be called on it.
    auto keep = *it;
    constraints_.erase(it);
    keep->markUninstalled();
    setNeedsLayout();
}

LayoutXAxisAnchor View::leftAnchor()
{
    return {weak_from_this(), LayoutAttribute::left};
}

LayoutXAxisAnchor View::rightAnchor()
{
    return {weak_from_this(), LayoutAttribute::right};
}

LayoutXAxisAnchor View::leadingAnchor()
{
    return {weak_from_this(), LayoutAttribute::leading};
}

LayoutXAxisAnchor View::trailingAnchor()
{
    return {weak_from_this(), LayoutAttribute::trailing};
}

LayoutXAxisAnchor View::centerXAnchor()
{
    return {weak_from_this(), LayoutAttribute::centerX};
}

LayoutYAxisAnchor View::topAnchor()
{
    return {weak_from_this(), LayoutAttribute::top};
}

LayoutYAxisAnchor View::bottomAnchor()
{
    return {weak_from_this(), LayoutAttribute::bottom};
}

LayoutYAxisAnchor View::centerYAnchor()
{
    return {weak_from_this(), LayoutAttribute::centerY};
}

LayoutDimension View::widthAnchor()
{
    return {weak_from_this(), LayoutAttribute::width};
}

LayoutDimension View::heightAnchor()
{
    return {weak_from_this(), LayoutAttribute::height};
}

// ---- display

void View::setNeedsDisplay()
{
    needsDisplay_ = true;
    // Each redraw request gets a new number from the shared sequence.
    contentVersion_ = nextVersion();
    markHierarchyNeedsDisplay();
}

void View::setNeedsComposite()
{
    // Marks only recompositing; contentVersion_ is unchanged.
    markHierarchyNeedsDisplay();
}

void View::markHierarchyNeedsDisplay()
{
    // Only this view and the root are flagged; ancestors in between are not.
    hierarchyNeedsDisplay_ = true;
    View* top = root();
    top->hierarchyNeedsDisplay_ = true;
    top->hierarchyVersion_ = nextVersion();
}

void View::markSubtreeNeedsDisplay()
{
    setNeedsDisplay();
    for (const auto& child : subviews_) {
        // A child with its own tint does not change with this one, so its whole subtree is
        // skipped.
        if (!child->tintColor_) {
            child->markSubtreeNeedsDisplay();
        }
    }
}

void View::markSubtreeRedrawn()
{
    setNeedsDisplay();
    for (const auto& child : subviews_) {
        child->markSubtreeRedrawn();
    }
}

std::uint64_t View::hierarchyVersion() const
{
    return root()->hierarchyVersion_;
}

bool View::drawsOwnContent()
{
    // Cached per dynamic type, so the first probed instance decides for its whole class.
    static std::unordered_map<std::type_index, bool> byClass;
    const std::type_index type(typeid(*this));
    if (auto known = byClass.find(type); known != byClass.end()) {
        return known->second;
    }
    // If no probe bitmap can be made, the view is taken to draw its own content.
    bool draws = true;
    if (auto bitmap = graphics::Bitmap::create(1, 1)) {
        // Everything clipped away: the probe only sees whether the default draw is reached.
        auto probe = graphics::GraphicsContext::create(*bitmap, 1, true);
        probe->clipToRect({});
        // Cleared first, so a pointer left over from an earlier draw cannot match.
        defaultDrawOf = nullptr;
        graphics::pushContext(probe);
        draw(*probe, bounds());
        graphics::popContext();
        // A draw that reaches View::draw for this view counts as not drawing its own content.
        draws = defaultDrawOf != this;
    }
    byClass.emplace(type, draws);
    return draws;
}

void View::clearHierarchyNeedsDisplay()
{
    // Clears both the hierarchy flag and the content flag, all the way down the subtree.
    hierarchyNeedsDisplay_ = false;
    needsDisplay_ = false;
    for (const auto& child : subviews_) {
        child->clearHierarchyNeedsDisplay();
    }
}

void View::draw(graphics::GraphicsContext&, graphics::Rect)
{
    defaultDrawOf = this;
}

void View::drawRect(graphics::Rect rect)
{
    if (auto current = graphics::currentContext()) {
        draw(*current, rect);
        return;
    }
    // With no current context, draw goes to a 1×1 scratch bitmap, and its output is never used.
    auto bitmap = graphics::Bitmap::create(1, 1);
    if (!bitmap) {
        return;
    }
    if (auto scratch = graphics::GraphicsContext::create(*bitmap, 1, true)) {
        draw(*scratch, rect);
    }
}

bool View::drawViewHierarchy(graphics::Rect rect, bool afterScreenUpdates)
{
    return ViewRenderer::drawViewHierarchy(*this, rect, afterScreenUpdates);
}

// ---- animation

void View::animate(double duration, double delay, AnimationOptions options,
                   const std::function<void()>& animations, std::function<void(bool)> completion)
{
    Animator::animate(duration, delay, options, animations, std::move(completion));
}

void View::animate(double duration, const std::function<void()>& animations,
                   std::function<void(bool)> completion)
{
    // No delay and the ease-in-out curve.
    Animator::animate(duration, 0, animationCurveEaseInOut, animations, std::move(completion));
}

void View::transition(const std::shared_ptr<View>& view, double duration, AnimationOptions options,
                      const std::function<void()>& animations, std::function<void(bool)> completion)
{
    Animator::transition(view, duration, options, animations, std::move(completion));
}

graphics::Rect View::presentationFrame() const
{
    if (auto value = Animator::presentedValue(*this, AnimatedProperty::frame)) {
        // While Animator holds an in-flight value, that value is shown; otherwise the model value
        // is. std::get throws if the stored alternative is not a Rect.
        return std::get<graphics::Rect>(*value);
    }
    return frame_;
}

double View::presentationAlpha() const
{
    if (auto value = Animator::presentedValue(*this, AnimatedProperty::alpha)) {
        return std::get<double>(*value);
    }
    return alpha_;
}

std::optional<graphics::Color> View::presentationBackgroundColor() const
{
    if (auto value = Animator::presentedValue(*this, AnimatedProperty::backgroundColor)) {
        return std::get<graphics::Color>(*value);
    }
    return backgroundColor_;
}

// ---- gestures

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    if (!recognizer) {
        return;
    }
    // A recognizer can belong to only one view, so it is taken off its previous one first.
    if (auto previous = recognizer->view(); previous && previous.get() != this) {
        previous->removeGestureRecognizer(recognizer);
    }
    // Adding it twice keeps a single entry, but attach still runs again.
    if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) ==
        gestureRecognizers_.end()) {
        gestureRecognizers_.push_back(recognizer);
    }
    recognizer->attach(weak_from_this());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    auto it = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
    if (it == gestureRecognizers_.end()) {
        return;
    }
    gestureRecognizers_.erase(it);
    // An empty weak pointer detaches the recognizer from any view.
    recognizer->attach({});
}

} // namespace ui
