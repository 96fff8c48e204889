/*
 * Runs a screen's root view and its life cycle: it loads the view lazily, reports appearance
 * changes down to its appearance children, presents and dismisses other controllers modally, keeps
 * a list of child controllers, performs storyboard segues and passes memory warnings down the
 * tree. Presentation state lives on the top-most container of the parent chain (the presentation
 * context), so a child presents and dismisses through it. Presenting and dismissing finish through
 * `runTransition`, which runs at once when not animated and otherwise after the animation's
 * duration on the main queue. Calls to `present` made while a transition is being set up wait in
 * `deferred_` until that transition finishes.
 */
#include "platform/ui/ViewController.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Console.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewTemplate.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace ui {

// A one-shot holder for the end of a transition, so the steps run once whether the timer or
// `finishTransitions` gets there first.
struct ViewController::Transition {
    std::function<void()> finish;
    bool done = false;

    void run()
    {
        if (done) {
            return;
        }
        // `done` is set before the steps run, so a `run` reached again from inside them returns at
        // once.
        done = true;
        auto steps = std::move(finish);
        steps();
    }
};

ViewController::ViewController() = default;

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() = default;

std::string ViewController::className() const
{
    // An explicit class name wins; otherwise the readable name of the dynamic type is used.
    return className_.empty() ? readableTypeName(typeid(*this)) : className_;
}

// ---- the view

std::shared_ptr<View> ViewController::view()
{
    loadViewIfNeeded();
    return view_;
}

void ViewController::loadViewIfNeeded()
{
    // `loadingView_` keeps a `view()` call made during loading (from instantiation or
    // `viewDidLoad`) from starting a second load; such a call gets whatever `view_` holds so far.
    if (view_ || loadingView_) {
        return;
    }
    loadingView_ = true;
    // Clears `loadingView_` on every exit, including the throw when the nib cannot be loaded.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{loadingView_};

    // The order of sources is fixed: the storyboard scene's view template, then the named nib,
    // then `loadView`.
    if (scene_ && scene_->view) {
        setView(scene_->view->instantiate(shared_from_this()));
    } else if (!nibName_.empty()) {
        auto nib = InterfaceLoader::current()->nib(nibName_);
        if (!nib) {
            foundation::Console::print("could not load the nib \"" + nibName_ + "\": " + nib.error().message);
            throw std::runtime_error(nib.error().message);
        }
        setView((*nib)->instantiate(shared_from_this()));
    } else {
        loadView();
    }
    if (!view_) {
        // A loadView override that made nothing still leaves the screen with a view.
        setView(View::create(ScreenProfile::current().bounds()));
    }
    // A view that comes with no size, such as a template sized zero by zero, is given the screen
    // bounds before `viewDidLoad` sees it.
    if (view_->frame().size.isEmpty()) {
        view_->setFrame(ScreenProfile::current().bounds());
    }
    viewDidLoad();
}

void ViewController::loadView()
{
    setView(View::create(ScreenProfile::current().bounds()));
}

void ViewController::setView(std::shared_ptr<View> view)
{
    // Handing over the same view again does nothing. Otherwise the old view stops pointing at this
    // controller, so its responder chain goes back to its superview.
    if (view_ == view) {
        return;
    }
    if (view_) {
        view_->setOwningResponder({});
    }
    view_ = std::move(view);
    if (view_) {
        view_->setOwningResponder(weak_from_this());
    }
}

void ViewController::setTitle(std::string title)
{
    if (title == title_) {
        return;
    }
    title_ = std::move(title);
    if (auto container = parent()) {
        container->childTitleDidChange(*this);
    }
}

std::shared_ptr<Window> ViewController::window() const
{
    return view_ ? view_->window() : nullptr;
}

std::shared_ptr<Responder> ViewController::nextResponder() const
{
    // The order is: the superview of the root view, then the presenting controller, then the
    // parent.
    if (view_) {
        if (auto superview = view_->superview()) {
            return superview;
        }
    }
    if (auto presenter = presenting_.lock()) {
        return presenter;
    }
    return parent_.lock();
}

// ---- appearance

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    if (isAppearing) {
        // Asking twice for the same direction is ignored, so a nested container that already began
        // appearing does not report `viewWillAppear` again.
        if (appearance_ == AppearanceState::appeared || appearance_ == AppearanceState::appearing) {
            return;
        }
        appearance_ = AppearanceState::appearing;
        appearanceAnimated_ = animated;
        // The view is loaded before `viewWillAppear`, so the hook can always reach it.
        loadViewIfNeeded();
        viewWillAppear(animated);
    } else {
        if (appearance_ == AppearanceState::disappeared || appearance_ == AppearanceState::disappearing) {
            return;
        }
        appearance_ = AppearanceState::disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Children are told after this controller's own hook, so a parent's will-appear comes before
    // its children's.
    for (const auto& child : appearanceChildren()) {
        child->beginAppearanceTransition(isAppearing, animated);
    }
}

void ViewController::endAppearanceTransition()
{
    if (appearance_ == AppearanceState::appearing) {
        appearance_ = AppearanceState::appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == AppearanceState::disappearing) {
        appearance_ = AppearanceState::disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        // Outside a running transition nothing changes and the children are not visited.
        return;
    }
    for (const auto& child : appearanceChildren()) {
        child->endAppearanceTransition();
    }
}

void ViewController::showInWindow(const std::shared_ptr<Window>& window)
{
    auto root = view();
    root->setFrame(window->bounds());
    // Index 0 puts the root view behind anything already in the window, such as presented screens.
    // Both appearance calls follow at once because nothing animates.
    window->insertSubview(root, 0);
    beginAppearanceTransition(true, false);
    endAppearanceTransition();
}

// ---- transitions

ViewController::TransitionSetup::TransitionSetup(ViewController& controller)
    : controller_(controller), previous_(controller.settingUpTransition_)
{
    // The previous value is kept so that nested setups on one controller leave the flag as the
    // outer setup had it.
    controller_.settingUpTransition_ = true;
}

ViewController::TransitionSetup::~TransitionSetup()
{
    controller_.settingUpTransition_ = previous_;
}

void ViewController::runDeferred()
{
    // The queue is moved out first, so a step that defers new work adds it to a fresh `deferred_`
    // for the next transition instead of to the list being walked.
    auto deferred = std::move(deferred_);
    deferred_.clear();
    for (auto& step : deferred) {
        step();
    }
}

void ViewController::runTransition(bool animated, double duration, std::function<void()> finish)
{
    // Any transition still pending ends first, so a controller has at most one pending transition
    // and its steps run in order.
    finishTransitions();
    auto transition = std::make_shared<Transition>();
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The deferred work runs after `finish`. The controller is held weakly, so a pending timer
    // does not keep it alive.
    transition->finish = [weakSelf, finish = std::move(finish)] {
        finish();
        if (auto self = weakSelf.lock()) {
            self->runDeferred();
        }
    };
    if (!animated) {
        transition->run();
        return;
    }
    // Kept so `finishTransitions` can end it early; the timer's later `run` then returns because
    // `done` is set.
    transition_ = transition;
    dispatch::MainQueue::current().asyncAfter(duration, [transition] { transition->run(); });
}

bool ViewController::isTransitioning() const
{
    return transition_ && !transition_->done;
}

void ViewController::finishTransitions()
{
    // Moving empties `transition_` before the run, so a `finishTransitions` reached from inside
    // the steps finds nothing.
    if (auto transition = std::move(transition_)) {
        transition->run();
    }
}

// ---- presentation

std::shared_ptr<ViewController> ViewController::presentationContext()
{
    auto context = shared_from_this();
    // Climbs the parent chain to the top-most container, which holds the presentation state for
    // all its children.
    while (auto container = context->parent()) {
        context = container;
    }
    return context;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const
{
    const ViewController* context = this;
    // Stops at the first controller up the parent chain that presents something; if none does, the
    // top-most container's `presented_` (possibly null) is returned.
    while (auto container = context->parent_.lock()) {
        if (context->presented_) {
            break;
        }
        context = container.get();
    }
    return context->presented_;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const
{
    const ViewController* context = this;
    // The presenter is recorded on the top-most container, so the walk always reaches the top of
    // the parent chain.
    for (auto container = parent_.lock(); container; container = container->parent_.lock()) {
        context = container.get();
    }
    return context->presenting_.lock();
}

std::shared_ptr<ViewController> ViewController::topPresentedViewController()
{
    auto top = shared_from_this();
    while (auto presented = top->presentedViewController()) {
        top = presented;
    }
    return top;
}

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion)
{
    if (!controller) {
        return;
    }
    auto context = presentationContext();
    // For example, a `present` called from a `viewWillAppear` hook during another presentation is
    // queued here. It runs from `runDeferred` once that transition finishes, with the same
    // arguments.
    if (context->settingUpTransition_) {
        std::weak_ptr<ViewController> weakContext = context;
        context->deferred_.push_back([weakContext, controller, animated, completion = std::move(completion)] {
            if (auto later = weakContext.lock()) {
                later->present(controller, animated, completion);
            }
        });
        return;
    }
    context->finishTransitions();
    // A controller that is the context itself, has a parent or already has a presenter is refused
    // with a message; nothing changes.
    if (controller == context || controller->parent() || controller->presenting_.lock()) {
        foundation::Console::print("Attempt to present " + controller->className() +
                                   " which is already on screen");
        return;
    }
    if (context->presented_) {
        foundation::Console::print("Attempt to present " + controller->className() + " on " +
                                   context->className() + " which is already presenting " +
                                   context->presented_->className());
        return;
    }

    context->presented_ = controller;
    controller->presenting_ = context;
    controller->beingPresented_ = true;
    // An optional, so the setup can end before `runTransition`. A non-animated transition runs
    // `runDeferred` inside that call, and with the flag still set the queued presents would only
    // be queued again.
    std::optional<TransitionSetup> setup;
    setup.emplace(*context);
    auto presentedView = controller->view();
    // With no window the presented view stays out of any window until `rootViewMovedToWindow` puts
    // it in.
    controller->presentationWindow_.reset();
    if (auto window = context->window()) {
        controller->presentationWindow_ = window;
        presentedView->setFrame(window->bounds());
        window->addSubview(presentedView);
    }
    // Only a full-screen presentation over a presenter that is appeared or appearing hides it; a
    // presenter already gone from screen gets no disappear calls.
    const bool hidePresenter = controller->modalPresentationStyle_ == ModalPresentationStyle::fullScreen &&
                               (context->appearance_ == AppearanceState::appeared ||
                                context->appearance_ == AppearanceState::appearing);
    controller->presenterHidden_ = hidePresenter;
    if (hidePresenter) {
        context->beginAppearanceTransition(false, animated);
    }
    controller->beginAppearanceTransition(true, animated);
    // A full-screen screen slides up from the bottom edge; screens that cover their presenter only
    // (alerts, dialogs) bring their own motion.
    auto window = controller->presentationWindow_.lock();
    if (animated && window && controller->modalPresentationStyle_ == ModalPresentationStyle::fullScreen) {
        const auto bounds = window->bounds();
        // With window bounds (0, 0, 320, 480), the view starts at (0, 480, 320, 480), just below
        // the window, and moves up to the bounds.
        presentedView->setFrame(bounds.offsetBy(0, bounds.height()));
        View::animate(presentationDuration, 0, animationCurveEaseInOut,
                      [&] { presentedView->setFrame(bounds); });
    }

    setup.reset();

    std::weak_ptr<ViewController> weakContext = context;
    std::weak_ptr<ViewController> weakPresented = controller;
    context->runTransition(animated, presentationDuration,
                           [weakContext, weakPresented, hidePresenter, completion = std::move(completion)] {
                               auto presenter = weakContext.lock();
                               auto presented = weakPresented.lock();
                               // Both sides are held weakly; if either has been released, nothing
                               // runs, not even `completion`.
                               if (!presenter || !presented) {
                                   return;
                               }
                               if (hidePresenter) {
                                   auto shownIn = presented->presentationWindow_.lock();
                                   // The presenter's view is taken out only while it still sits
                                   // directly in the window the presented screen went into.
                                   if (shownIn && presenter->view_ &&
                                       presenter->view_->superview() == shownIn) {
                                       presenter->view_->removeFromSuperview();
                                   }
                                   presenter->endAppearanceTransition();
                               }
                               presented->endAppearanceTransition();
                               presented->beingPresented_ = false;
                               if (completion) {
                                   completion();
                               }
                           });
}

void ViewController::rootViewMovedToWindow()
{
    auto window = this->window();
    auto presented = presented_;
    // Nothing is added while the presented screen is being dismissed, or when its view already has
    // a superview.
    if (!window || !presented || presented->beingDismissed_) {
        return;
    }
    auto presentedView = presented->view();
    if (presentedView->superview()) {
        return;
    }
    presented->presentationWindow_ = window;
    presentedView->setFrame(window->bounds());
    // Its own presented screen, if any, follows it in through the same hook.
    window->addSubview(presentedView);
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    auto context = presentationContext();
    // A context that presents something dismisses that; otherwise the context itself is dismissed
    // by its presenter; with neither, `completion` runs at once.
    if (context->presented_) {
        context->dismissPresented(animated, std::move(completion));
    } else if (auto presenter = context->presenting_.lock()) {
        presenter->dismissPresented(animated, std::move(completion));
    } else if (completion) {
        completion();
    }
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion, bool restorePresenter)
{
    // Pending transitions of both this controller and the presented one end first, so the state
    // read below is settled.
    finishTransitions();
    auto presented = presented_;
    if (!presented) {
        if (completion) {
            completion();
        }
        return;
    }
    presented->finishTransitions();
    // Screens presented above the one dismissed go with it, without animation of their own.
    if (presented->presented_) {
        // `restorePresenter` is false here, so the screens in between are not put back or told to
        // appear.
        presented->dismissPresented(false, {}, false);
    }

    presented->beingDismissed_ = true;
    // The presenter is put back only if this presentation hid it.
    restorePresenter = restorePresenter && presented->presenterHidden_;
    std::optional<TransitionSetup> setup;
    setup.emplace(*this);
    if (restorePresenter && view_) {
        if (auto window = presented->presentationWindow_.lock(); window && !view_->superview()) {
            const auto& siblings = window->subviews();
            // The presenter's view goes in at the presented view's index, just below it. With
            // siblings [A, P] it becomes [A, presenter, P]. If P is not found, the index equals
            // the count, and an index past the end appends.
            const auto position = std::find(siblings.begin(), siblings.end(), presented->view_);
            view_->setFrame(window->bounds());
            window->insertSubview(view_, static_cast<std::size_t>(position - siblings.begin()));
        }
    }
    presented->beginAppearanceTransition(false, animated);
    if (restorePresenter) {
        beginAppearanceTransition(true, animated);
    }
    auto window = presented->presentationWindow_.lock();
    if (animated && window && presented->view_ &&
        presented->modalPresentationStyle_ == ModalPresentationStyle::fullScreen) {
        const auto bounds = window->bounds();
        // The view slides from the window bounds to one window height below them.
        View::animate(presentationDuration, 0, animationCurveEaseInOut,
                      [&] { presented->view_->setFrame(bounds.offsetBy(0, bounds.height())); });
    }

    setup.reset();

    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    runTransition(animated, presentationDuration,
                  [weakSelf, presented, restorePresenter, completion = std::move(completion)]() mutable {
                      auto self = weakSelf.lock();
                      auto shownIn = presented->presentationWindow_.lock();
                      if (shownIn && presented->view_ && presented->view_->superview() == shownIn) {
                          presented->view_->removeFromSuperview();
                      }
                      presented->endAppearanceTransition();
                      presented->beingDismissed_ = false;
                      presented->presenterHidden_ = false;
                      presented->presentationWindow_.reset();
                      presented->presenting_.reset();
                      if (self) {
                          if (restorePresenter) {
                              self->endAppearanceTransition();
                          }
                          // `presented_` is cleared only if it still names this screen.
                          if (self->presented_ == presented) {
                              self->presented_.reset();
                          }
                      }
                      // This reference is released before `completion` runs.
                      presented.reset();
                      if (completion) {
                          completion();
                      }
                  });
}

// ---- containment

void ViewController::addChild(const std::shared_ptr<ViewController>& child)
{
    // Null or this controller itself is ignored; adding a child that already belongs here is a
    // no-op. Views and appearance are left alone.
    if (!child || child.get() == this) {
        return;
    }
    if (auto previous = child->parent()) {
        if (previous.get() == this) {
            return;
        }
        // A child of another container is first taken out of that container's list.
        child->removeFromParent();
    }
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParent()
{
    auto container = parent();
    if (!container) {
        return;
    }
    auto self = shared_from_this();
    auto& siblings = container->children_;
    // Erase-remove drops this controller from the container's list; the other children keep their
    // order.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    parent_.reset();
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    // Returns the nearest `NavigationController` up the parent chain, not this controller itself.
    for (auto container = parent(); container; container = container->parent()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(container)) {
            return navigation;
        }
    }
    return nullptr;
}

// ---- segues

void ViewController::prepare(StoryboardSegue& segue, const std::shared_ptr<Responder>& sender)
{
    (void)segue;
    (void)sender;
}

foundation::Status ViewController::performSegue(const std::string& identifier,
                                                const std::shared_ptr<Responder>& sender)
{
    // Failures come back as a status with a message: no scene, or no segue under that identifier
    // in the scene.
    if (!scene_) {
        return foundation::Status::failure(className() + " has no scene, so no segue \"" + identifier + "\"");
    }
    auto it = scene_->segues.find(identifier);
    if (it == scene_->segues.end()) {
        return foundation::Status::failure("scene \"" + scene_->name + "\" of " + storyboard_->file() +
                                           " has no segue with identifier \"" + identifier + "\"");
    }
    performSegue(it->second, sender);
    return foundation::succeeded();
}

void ViewController::performSegue(const SegueDescription& description,
                                  const std::shared_ptr<Responder>& sender)
{
    // A close segue needs no destination, so nothing is instantiated.
    if (description.kind == SegueKind::close) {
        close(description.animated);
        return;
    }
    auto destination = storyboard_->instantiateViewController(description.destination);
    if (!destination) {
        // The loader checked every destination, so this is a broken storyboard object.
        throw std::logic_error(destination.error().message);
    }
    StoryboardSegue segue(description.identifier, shared_from_this(), *destination, description.kind,
                          description.animated);
    // `prepare` sees the segue before `perform`, so an override can set up the destination first.
    prepare(segue, sender);
    segue.perform();
}

void ViewController::close(bool animated)
{
    // The screen that sits in the navigation stack: this one or the container holding it.
    std::shared_ptr<ViewController> stacked = shared_from_this();
    auto navigation = navigationController();
    // Climbs from this controller to the child directly under the navigation controller.
    while (navigation && stacked->parent() != navigation) {
        stacked = stacked->parent();
    }
    // It pops only when the stack has more than one screen and this one is on top; otherwise it
    // falls back to dismissal through the presenter.
    if (navigation && navigation->viewControllers().size() > 1 &&
        navigation->topViewController() == stacked) {
        navigation->popViewController(animated);
        return;
    }
    auto context = presentationContext();
    if (auto presenter = context->presenting_.lock()) {
        presenter->dismissPresented(animated, {});
        return;
    }
    foundation::Console::print(className() + " has nothing to close: it is neither pushed nor presented");
}

// ---- memory warnings

void ViewController::deliverMemoryWarning(const std::shared_ptr<ViewController>& root)
{
    // Goes depth-first: the root, its children, then the chain of presented screens. A null
    // controller ends the recursion.
    if (!root) {
        return;
    }
    root->didReceiveMemoryWarning();
    // A copy of the list, so handlers that add or remove children do not disturb the loop.
    const auto children = root->children_;
    for (const auto& child : children) {
        deliverMemoryWarning(child);
    }
    deliverMemoryWarning(root->presented_);
}

} // namespace ui
