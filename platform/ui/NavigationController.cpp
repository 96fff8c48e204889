/*
 * Keeps a stack of child screens, a navigation bar and a container view that holds the top
 * screen's view and the bar. Push, pop, pop-to-root and `setViewControllers` each first call
 * `finishTransitions`. They then settle `stack_` and child membership, and hand over to
 * `replaceTop` whenever the top screen changes. `replaceTop` refreshes the bar, inserts and frames
 * the new top view, and opens the appearance pairs. It can slide the views, and it defers removing
 * the old view, closing the pairs and detaching leaving screens to the transition's completion.
 * The container view calls back into `layoutContainer` on each layout to reframe the bar and the
 * top view.
 */
#include "platform/ui/NavigationController.h"

#include "platform/foundation/Console.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <optional>

namespace ui {

// The container's own view: it places the bar and the top screen whenever its size changes.
class NavigationController::ContainerView : public View {
public:
    // The owner is held weakly; once the controller is gone, layout does nothing.
    explicit ContainerView(std::weak_ptr<NavigationController> owner, graphics::Rect frame)
        : View(frame), owner_(std::move(owner))
    {
    }
    std::string className() const override { return "NavigationContainerView"; }

protected:
    void layoutSubviews() override
    {
        if (auto owner = owner_.lock()) {
            owner->layoutContainer();
        }
    }

private:
    std::weak_ptr<NavigationController> owner_;
};

// No view exists yet, so the bar's width comes from the current screen profile.
NavigationController::NavigationController() : bar_(std::make_shared<NavigationBar>())
{
    bar_->setFrame(barFrame(false));
}

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root)
{
    auto navigation = std::make_shared<NavigationController>();
    // A null root leaves the stack empty.
    if (root) {
        navigation->setViewControllers({std::move(root)}, false);
    }
    return navigation;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    if (auto presented = presentedViewController()) {
        return presented;
    }
    return topViewController();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const
{
    if (auto top = topViewController()) {
        return {top};
    }
    return {};
}

// The checks run in order and only the first failing reason is printed. A null controller fails
// without a message.
bool NavigationController::canAdd(const std::shared_ptr<ViewController>& controller) const
{
    if (!controller) {
        return false;
    }
    std::string problem;
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
        problem = "it is already in the stack";
    } else if (controller->parent()) {
        problem = "it is already inside another container";
    } else if (controller->presentingViewController()) {
        problem = "it is presented";
    } else if (std::dynamic_pointer_cast<NavigationController>(controller)) {
        problem = "a navigation controller cannot be pushed";
    } else {
        return true;
    }
    foundation::Console::print("Cannot push " + controller->className() + ": " + problem);
    return false;
}

// ---- the stack

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    // Completes any pending transition first, so `stack_` and the current top are settled before
    // they are read.
    finishTransitions();
    if (!canAdd(controller)) {
        return;
    }
    // Null for an empty stack; `replaceTop` then skips the outgoing side.
    auto from = topViewController();
    addChild(controller);
    stack_.push_back(controller);
    replaceTop(from, controller, animated, Direction::forward, {});
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    finishTransitions();
    // The first screen is never popped.
    if (stack_.size() <= 1) {
        return nullptr;
    }
    auto popped = stack_.back();
    // The popped screen leaves `stack_` now but stays a child until the transition's completion
    // detaches it as part of `leaving`.
    stack_.pop_back();
    replaceTop(popped, stack_.back(), animated, Direction::backward, {popped});
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    finishTransitions();
    if (stack_.size() <= 1) {
        return {};
    }
    auto from = stack_.back();
    // Everything above the root, bottom to top. For example [A, B, C] returns [B, C] and leaves
    // [A].
    std::vector<std::shared_ptr<ViewController>> popped(stack_.begin() + 1, stack_.end());
    stack_.resize(1);
    replaceTop(from, stack_.front(), animated, Direction::backward, popped);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated)
{
    finishTransitions();
    std::vector<std::shared_ptr<ViewController>> accepted;
    for (auto& controller : controllers) {
        const bool kept = std::find(stack_.begin(), stack_.end(), controller) != stack_.end();
        // Null entries and repeats are skipped, so a controller keeps the position of its first
        // occurrence.
        if (!controller || std::find(accepted.begin(), accepted.end(), controller) != accepted.end()) {
            continue;
        }
        // Controllers already in the stack bypass `canAdd`, which would reject them as already in
        // the stack.
        if (kept || canAdd(controller)) {
            accepted.push_back(controller);
        }
    }
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (const auto& old : stack_) {
        if (std::find(accepted.begin(), accepted.end(), old) == accepted.end()) {
            leaving.push_back(old);
        }
    }
    const auto from = topViewController();
    // A new top that was already in the stack counts as going back. For example [A, B, C] to [A,
    // B] slides backward, and [A] to [A, D] slides forward.
    const bool toWasInStack =
        !accepted.empty() && std::find(stack_.begin(), stack_.end(), accepted.back()) != stack_.end();
    for (const auto& controller : accepted) {
        // Only newcomers are added as children; kept ones already have this parent.
        if (controller->parent().get() != this) {
            addChild(controller);
        }
    }
    stack_ = std::move(accepted);
    const auto to = topViewController();
    // When the top changes, `replaceTop` detaches `leaving` after its transition.
    if (to && from != to) {
        replaceTop(from, to, animated, toWasInStack ? Direction::backward : Direction::forward, leaving);
        return;
    }
    // Otherwise (same top, or an empty new stack) the leaving screens go at once, without
    // animation.
    updateBar();
    for (const auto& old : leaving) {
        if (old->isViewLoaded() && viewIfLoaded() && old->viewIfLoaded()->superview() == viewIfLoaded()) {
            old->viewIfLoaded()->removeFromSuperview();
        }
        // This can only match when the new stack is empty: a retained top is never in `leaving`.
        // The old top then gets an unanimated disappearance pair.
        if (appearanceState() == AppearanceState::appeared && old == from) {
            old->beginAppearanceTransition(false, false);
            old->endAppearanceTransition();
        }
        old->removeFromParent();
    }
}

void NavigationController::replaceTop(std::shared_ptr<ViewController> from,
                                      std::shared_ptr<ViewController> to, bool animated, Direction direction,
                                      std::vector<std::shared_ptr<ViewController>> leaving)
{
    // Runs before the view check, so the bar matches the new top even before the container loads.
    updateBar();
    auto container = viewIfLoaded();
    std::weak_ptr<NavigationController> weakSelf =
        std::static_pointer_cast<NavigationController>(shared_from_this());
    // Without a container there are no views to move and no appearance calls; leaving screens are
    // detached immediately.
    if (!container) {
        for (const auto& old : leaving) {
            old->removeFromParent();
        }
        return;
    }

    std::optional<TransitionSetup> setup;
    // Covers the steps from loading the new view through setting up the animation, and ends before
    // `runTransition`.
    setup.emplace(*this);
    // Loading first: the new screen's load hook may change the container (its bar, its look).
    auto toView = to->view();
    const auto content = contentFrame();
    auto fromView = from ? from->viewIfLoaded() : nullptr;
    // The outgoing view is moved or removed only if it is actually in this container.
    if (fromView && fromView->superview() != container) {
        fromView = nullptr;
    }
    toView->setFrame(content);
    if (toView->superview() != container) {
        const auto& subviews = container->subviews();
        // Inserts at the anchor's index, just before it in subview order. Going back with an
        // outgoing view, the new view goes before that view; otherwise it goes before the bar,
        // which therefore stays last. If the anchor is not found, the index is the end of the
        // list.
        auto anchor =
            direction == Direction::backward && fromView ? fromView : std::static_pointer_cast<View>(bar_);
        auto position = std::find(subviews.begin(), subviews.end(), anchor);
        container->insertSubview(toView, static_cast<std::size_t>(position - subviews.begin()));
    }

    // `appearing` counts too, so a push during the container's own appearance still sends the
    // pairs.
    const bool visible =
        appearanceState() == AppearanceState::appeared || appearanceState() == AppearanceState::appearing;
    if (visible) {
        if (from) {
            from->beginAppearanceTransition(false, animated);
        }
        to->beginAppearanceTransition(true, animated);
    }

    if (animated) {
        // The new view starts one width off to the side and the old one moves a third of a width
        // the other way. With width 375, forward starts the new view at x 375 and moves the old to
        // -125; backward uses -375 and +125.
        const double sign = direction == Direction::forward ? 1 : -1;
        const double width = content.width();
        toView->setFrame(content.offsetBy(sign * width, 0));
        View::animate(pushDuration, 0, animationCurveEaseInOut, [&] {
            toView->setFrame(content);
            if (fromView) {
                fromView->setFrame(content.offsetBy(-sign * width / 3, 0));
            }
        });
    }

    // Ends the setup before the transition runs.
    setup.reset();
    runTransition(animated, pushDuration,
                  [weakSelf, from, to, fromView, visible, leaving = std::move(leaving)] {
                      auto self = weakSelf.lock();
                      // Removes the outgoing view only if it is still a subview of this container
                      // when the transition ends.
                      if (fromView && self && fromView->superview() == self->viewIfLoaded()) {
                          fromView->removeFromSuperview();
                      }
                      if (self) {
                          if (auto shown = to->viewIfLoaded()) {
                              // The shown view takes the content frame as it is at completion, not
                              // as it was when the slide started.
                              shown->setFrame(self->contentFrame());
                          }
                      }
                      if (visible) {
                          if (from) {
                              from->endAppearanceTransition();
                          }
                          to->endAppearanceTransition();
                      }
                      for (const auto& old : leaving) {
                          // Detaches only screens whose parent is still this controller.
                          if (self && old->parent() == self) {
                              old->removeFromParent();
                          }
                      }
                  });
}

// ---- the bar

graphics::Rect NavigationController::barFrame(bool hidden) const
{
    const auto view = viewIfLoaded();
    const double width = view ? view->bounds().width() : ScreenProfile::current().size.width;
    const double height = ScreenProfile::current().statusBarHeight + NavigationBar::contentHeight;
    // Height is the status bar plus 44. When hidden, the bar sits its full height above the top,
    // e.g. y -64 for a 20-point status bar.
    return {0, hidden ? -height : 0, width, height};
}

graphics::Rect NavigationController::contentFrame() const
{
    const auto view = viewIfLoaded();
    const auto bounds = view ? view->bounds() : ScreenProfile::current().bounds();
    // A hidden or translucent bar lets content fill the container under it.
    if (barHidden_ || bar_->isTranslucent()) {
        return bounds;
    }
    const double top = barFrame(false).maxY();
    // An opaque 64-point bar starts the content at y 64 and shortens it by 64, never below zero
    // height.
    return {bounds.minX(), bounds.minY() + top, bounds.width(), std::max(0.0, bounds.height() - top)};
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (hidden == barHidden_) {
        return;
    }
    barHidden_ = hidden;
    // Immediate path: visibility goes through `setHidden`, so the frame always returns to the
    // shown position.
    if (!animated || !isViewLoaded()) {
        bar_->setHidden(hidden);
        bar_->setFrame(barFrame(false));
        layoutContainer();
        return;
    }
    // Showing starts the bar just above the top edge so it slides down into place.
    if (!hidden) {
        bar_->setFrame(barFrame(true));
        bar_->setHidden(false);
    }
    std::weak_ptr<NavigationController> weakSelf =
        std::static_pointer_cast<NavigationController>(shared_from_this());
    View::animate(
        barAnimationDuration, [&] { bar_->setFrame(barFrame(hidden)); },
        [weakSelf, hidden](bool) {
            auto self = weakSelf.lock();
            // Hides only if the bar is still meant to be hidden, so a show requested during the
            // hide leaves it visible. The frame then goes back to the shown position for later
            // unanimated shows.
            if (self && self->barHidden_ == hidden && hidden) {
                self->bar_->setHidden(true);
                self->bar_->setFrame(self->barFrame(false));
            }
        });
    // The top view's frame changes at once, outside the animation block.
    if (auto top = topViewController(); top && top->viewIfLoaded()) {
        top->viewIfLoaded()->setFrame(contentFrame());
    }
}

void NavigationController::updateBar()
{
    auto top = topViewController();
    bar_->setTitle(top ? top->title() : std::string());
    if (stack_.size() > 1) {
        const auto previous = stack_[stack_.size() - 2]->title();
        // Uses the previous screen's title, or "Back" when that title is empty.
        bar_->setBackTitle(previous.empty() ? std::string("Back") : previous);
    } else {
        bar_->setBackTitle(std::nullopt);
    }
}

void NavigationController::childTitleDidChange(ViewController& child)
{
    (void)child;
    updateBar();
}

// ---- the container view

void NavigationController::loadView()
{
    std::weak_ptr<NavigationController> weakSelf =
        std::static_pointer_cast<NavigationController>(shared_from_this());
    auto container = std::make_shared<ContainerView>(weakSelf, ScreenProfile::current().bounds());
    setView(container);
    // The back control pops with animation. It holds the controller weakly, so a tap after the
    // controller is gone does nothing.
    bar_->setOnBack([weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->popViewController(true);
        }
    });
    bar_->setFrame(barFrame(false));
    bar_->setHidden(barHidden_);
    container->addSubview(bar_);
    if (auto top = topViewController()) {
        auto topView = top->view();
        topView->setFrame(contentFrame());
        // The top view goes to index 0 so the bar, added earlier, comes after it.
        container->insertSubview(topView, 0);
    }
    updateBar();
}

void NavigationController::layoutContainer()
{
    auto container = viewIfLoaded();
    if (!container) {
        return;
    }
    // While hidden, the bar's frame is left to `setNavigationBarHidden`.
    if (!barHidden_) {
        bar_->setFrame(barFrame(false));
    }
    // A push or pop in flight places the views itself.
    if (isTransitioning()) {
        return;
    }
    // Only a top view that is actually in this container is reframed.
    if (auto top = topViewController();
        top && top->viewIfLoaded() && top->viewIfLoaded()->superview() == container) {
        top->viewIfLoaded()->setFrame(contentFrame());
    }
}

} // namespace ui
