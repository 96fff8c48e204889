#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/ContentMode.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Animator.h"
#include "platform/ui/LayoutAnchor.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/Responder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace graphics {
class GraphicsContext;
}

namespace ui {

class Constraint;
class GestureRecognizer;
class Window;

using ContentMode = graphics::ContentMode;

/*
 * The base of everything on screen. A view owns its subviews (front-most last) and the constraints
 * installed in it; it knows its superview weakly. Frames are in the superview's coordinates, bounds
 * in the view's own.
 *
 * Changes do not redraw or re-lay out at once: setters return early when nothing changed, otherwise
 * they mark the view as needing display and/or layout, and the mark travels to the root, where the
 * display pass (or an explicit `layoutIfNeeded`) picks it up. Subclasses customise through the
 * protected hooks, whose defaults do nothing.
 */
// Which parts of a view's frame stretch when the frame of its superview is set to another size; the
// others keep their length. Only views that translate their autoresizing mask are moved.
using AutoresizingMask = unsigned;
inline constexpr AutoresizingMask autoresizingFlexibleLeftMargin = 1 << 0;
inline constexpr AutoresizingMask autoresizingFlexibleWidth = 1 << 1;
inline constexpr AutoresizingMask autoresizingFlexibleRightMargin = 1 << 2;
inline constexpr AutoresizingMask autoresizingFlexibleTopMargin = 1 << 3;
inline constexpr AutoresizingMask autoresizingFlexibleHeight = 1 << 4;
inline constexpr AutoresizingMask autoresizingFlexibleBottomMargin = 1 << 5;

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    static constexpr double noIntrinsicMetric = -1;

    static std::shared_ptr<View> create(graphics::Rect frame = {});
    explicit View(graphics::Rect frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    virtual std::string className() const { return "View"; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    // "Class 'identifier'" or "Class", for messages and dumps.
    std::string debugName() const;
    // One line per view, "Class 'identifier' (x, y, w, h)", subviews indented by two blanks.
    std::string recursiveDescription() const;

    // Geometry.
    graphics::Rect frame() const { return frame_; }
    void setFrame(graphics::Rect frame);
    graphics::Rect bounds() const { return {boundsOrigin_, frame_.size}; }
    void setBounds(graphics::Rect bounds);
    graphics::Point center() const { return {frame_.midX(), frame_.midY()}; }
    void setCenter(graphics::Point center);

    // Look.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    std::optional<graphics::Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<graphics::Color> color);
    // Inherited from the superview when not set; the system tint at the root.
    graphics::Color tintColor() const;
    // The tint set on this view itself, if any.
    const std::optional<graphics::Color>& ownTintColor() const { return tintColor_; }
    void setTintColor(std::optional<graphics::Color> color);
    // Called after this view's own tint colour changed.
    virtual void tintColorDidChange() {}
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    graphics::Color borderColor() const { return borderColor_; }
    void setBorderColor(graphics::Color color);
    graphics::Color shadowColor() const { return shadowColor_; }
    void setShadowColor(graphics::Color color);
    graphics::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(graphics::Size offset);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

    // Called once an interface description has made the view and connected its outlets.
    virtual void awakeFromNib() {}

    // Hierarchy.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    // `index` past the end appends.
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void removeFromSuperview();
    bool isDescendantOf(const View& view) const;
    // The window this view is shown in, or null.
    std::shared_ptr<Window> window() const;
    // Depth-first, this view first; null when no view has that identifier.
    std::shared_ptr<View> viewWithIdentifier(const std::string& identifier);

    // Responder chain: the owning controller for a controller's root view, else the superview.
    std::shared_ptr<Responder> nextResponder() const override;
    void setOwningResponder(std::weak_ptr<Responder> owner) { owningResponder_ = std::move(owner); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    // Makes the first responder inside this view resign; with `force` it resigns even if it would
    // rather not. True when no first responder is left inside.
    bool endEditing(bool force);

    // Hit testing, in this view's coordinates. Hidden, nearly transparent and non-interactive views
    // (and their subviews) are never hit.
    virtual std::shared_ptr<View> hitTest(graphics::Point point);
    virtual bool pointInside(graphics::Point point) const;
    // Controls and text views: tap recognizers of their ancestors leave taps on them alone.
    virtual bool handlesOwnTaps() const { return false; }
    // Points between the coordinate spaces of views in one hierarchy; null means the window/root.
    graphics::Point convertPointToView(graphics::Point point, const View* view) const;
    graphics::Point convertPointFromView(graphics::Point point, const View* view) const;
    graphics::Rect convertRectToView(graphics::Rect rect, const View* view) const;

    // Layout.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Solves the constraints of the whole hierarchy if anything in it needs layout, then calls
    // `layoutSubviews` where frames changed or layout was asked for.
    void layoutIfNeeded();
    virtual graphics::Size intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }
    // For content that wraps: the intrinsic size once the width is known (multi-line labels).
    virtual graphics::Size intrinsicContentSizeForWidth(double) const { return intrinsicContentSize(); }
    void invalidateIntrinsicContentSize();
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(AutoresizingMask mask) { autoresizingMask_ = mask; }
    // The report of the last constraint solve run from this root (unresolved views, conflicts).
    const LayoutReport& lastLayoutReport() const;

    // Constraints installed in this view, in installation order.
    const std::vector<std::shared_ptr<Constraint>>& constraints() const { return constraints_; }
    // Installs constraints here; each must relate only this view and views inside it.
    // Throws ConstraintError otherwise.
    void addConstraint(const std::shared_ptr<Constraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<Constraint>>& constraints);
    void removeConstraint(const std::shared_ptr<Constraint>& constraint);

    LayoutXAxisAnchor leftAnchor();
    LayoutXAxisAnchor rightAnchor();
    LayoutXAxisAnchor leadingAnchor();
    LayoutXAxisAnchor trailingAnchor();
    LayoutXAxisAnchor centerXAnchor();
    LayoutYAxisAnchor topAnchor();
    LayoutYAxisAnchor bottomAnchor();
    LayoutYAxisAnchor centerYAnchor();
    LayoutDimension widthAnchor();
    LayoutDimension heightAnchor();

    // Display.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // Asks for a new frame in which only where or how the view shows changed (a presentation value, a
    // transition's progress): what it drew before can be shown again.
    void setNeedsComposite();
    // True when something under this root changed since the flag was last cleared (by the renderer).
    bool hierarchyNeedsDisplay() const { return hierarchyNeedsDisplay_; }
    void clearHierarchyNeedsDisplay();
    // Numbers that grow with every change, so that any number of compositors can tell what changed since
    // they last drew: this view's content (each setNeedsDisplay), and everything under this view's root.
    std::uint64_t contentVersion() const { return contentVersion_; }
    std::uint64_t hierarchyVersion() const;

    // What the compositor needs to keep a view's drawing and show it again while it does not change.
    // Where `draw` paints, in bounds coordinates, if the view knows; a view that does not know has its
    // drawing redone in every frame that shows it.
    virtual std::optional<graphics::Rect> drawingBounds() const { return std::nullopt; }
    // True while `draw` shows what changes without a setNeedsDisplay (other views), so that every frame
    // draws it afresh.
    virtual bool drawsLiveContent() const { return false; }
    // While `draw` follows the main queue's clock and nothing else (a spinner): the step of its drawing
    // that the clock is at now, the same number for the same drawing. A view that shows such content
    // asks for a frame at every display refresh and is drawn again when the step moves on.
    virtual std::optional<std::int64_t> clockStep() const { return std::nullopt; }
    // False when the view's class keeps the default `draw`, which paints nothing (found out once per
    // class; overrides do not call the default).
    bool drawsOwnContent();

    // Gesture recognizers, owned by the view.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const
    {
        return gestureRecognizers_;
    }

    // Animations. Changes made inside `animations` move the value on screen over the duration.
    static void animate(double duration, double delay, AnimationOptions options,
                        const std::function<void()>& animations, std::function<void(bool)> completion = {});
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool)> completion = {});
    static void transition(const std::shared_ptr<View>& view, double duration, AnimationOptions options,
                           const std::function<void()>& animations,
                           std::function<void(bool)> completion = {});
    // What the renderer shows, which differs from the model values while an animation runs.
    graphics::Rect presentationFrame() const;
    double presentationAlpha() const;
    std::optional<graphics::Color> presentationBackgroundColor() const;

    // Called by the renderer with this view's context current (also on the image-context stack).
    void drawRect(graphics::GraphicsContext& context, graphics::Rect rect) { draw(context, rect); }
    // A direct call, as code outside the display pass makes it: draws into the current context of the
    // image-context stack; with none, the drawing goes nowhere (the stack stays empty for `draw`).
    void drawRect(graphics::Rect rect);
    // Draws this view and its subviews, as they look now, into the current context of the image-context
    // stack, scaled into `rect`. With `afterScreenUpdates` pending layout is done first. False when there
    // is no current context.
    bool drawViewHierarchy(graphics::Rect rect, bool afterScreenUpdates);

protected:
    // Custom drawing in bounds coordinates, after the background and before the subviews.
    virtual void draw(graphics::GraphicsContext& context, graphics::Rect rect);
    // Position subviews by hand; runs after constraints have been applied.
    virtual void layoutSubviews() {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    // Hooks of the first-responder change, after the window has recorded it.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
    // Called inside `resignFirstResponder`; return false to refuse unless forced.
    virtual bool shouldResignFirstResponder() { return true; }

private:
    friend class Constraint;
    friend class LayoutSolver;
    friend class Window;

    View* root();
    const View* root() const;
    void markHierarchyNeedsLayout();
    void markHierarchyNeedsDisplay();
    void markSubtreeNeedsDisplay();
    void markSubtreeRedrawn();
    void notifyMovedToWindow(bool hadWindow);
    void detachConstraintsLeaving(View& leavingRoot);
    // Applies a frame computed by layout without marking the hierarchy dirty again.
    void applyLayoutFrame(graphics::Rect frame);
    void resizeSubviews(graphics::Size oldSize);
    void runLayoutHooks(bool isRoot);
    bool resign(bool force);

    std::string identifier_;
    graphics::Rect frame_;
    graphics::Point boundsOrigin_;
    double alpha_ = 1;
    bool hidden_ = false;
    std::optional<graphics::Color> backgroundColor_;
    std::optional<graphics::Color> tintColor_;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    bool clipsToBounds_ = false;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    graphics::Color borderColor_ = graphics::Color::blackColor();
    graphics::Color shadowColor_ = graphics::Color::blackColor();
    graphics::Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    double shadowOpacity_ = 0;
    bool userInteractionEnabled_ = true;

    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<Responder> owningResponder_;
    std::vector<std::shared_ptr<Constraint>> constraints_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    bool translatesAutoresizingMask_ = true;
    AutoresizingMask autoresizingMask_ = 0;

    bool needsLayout_ = true;
    bool layoutSizeChanged_ = false;
    bool inLayoutPass_ = false;          // root only
    bool layoutDirtyDuringPass_ = false; // root only
    bool needsDisplay_ = true;
    bool hierarchyNeedsDisplay_ = true;
    std::uint64_t contentVersion_ = 0;
    std::uint64_t hierarchyVersion_ = 0; // root only
    std::unique_ptr<LayoutReport> layoutReport_;
};

} // namespace ui
