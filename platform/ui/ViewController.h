#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class NavigationController;
class Storyboard;
class StoryboardSegue;
class View;
class ViewTemplate;
class Window;
struct SceneTemplate;
struct SegueDescription;

// How a presented screen covers its presenter: fullScreen takes the presenter off screen (it
// disappears and appears again on dismissal); overFullScreen leaves it visible underneath (alerts,
// dialogs), so the presenter gets no appearance calls.
enum class ModalPresentationStyle { fullScreen, overFullScreen };

enum class AppearanceState { disappeared, appearing, appeared, disappearing };

/*
 * A screen: it owns its root view, loads it on first use and reports the view's life through hooks.
 *
 * 1. `view()` loads the view once: from the screen's scene in a storyboard, else from the nib named at
 *    construction, else `loadView()` makes a plain view of the screen's size. Then `viewDidLoad`.
 *    A nib that does not load is a fault of the resources: it is printed and thrown (runtime_error).
 * 2. Appearance runs in pairs, will then did, with the animated flag: when a window shows the screen,
 *    when a navigation container pushes or pops it, when it is presented or dismissed. Each state is
 *    entered once: asking a shown screen to appear again does nothing.
 * 3. Presentation is a relation between two screens; a screen inside a container presents through the
 *    outermost container, as the platform does. The presented view is added above the presenter's in
 *    the presenter's window; when the presenter's view is not in a window yet (a presentation from a
 *    load hook), the presented view follows it there as soon as it is. A screen presents one screen
 *    at a time.
 * 4. Animated transitions finish after their duration on the main queue's clock; transitions without
 *    animation finish before the call returns. Completions run when the transition has finished.
 */
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    static constexpr double presentationDuration = 0.3;

    ViewController();
    // The view comes from the nib of that name in the current interface loader.
    explicit ViewController(std::string nibName);
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The class name for messages; storyboard-made screens report their registered class.
    virtual std::string className() const;

    // The root view, loaded on first use.
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded();
    const std::string& nibName() const { return nibName_; }

    virtual std::string title() const { return title_; }
    void setTitle(std::string title);

    // Hooks; the defaults do nothing.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void didReceiveMemoryWarning() {}
    // Once a storyboard has created the screen and set its scene's properties.
    virtual void awakeFromNib() {}

    // Presentation.
    void present(std::shared_ptr<ViewController> controller, bool animated,
                 std::function<void()> completion = {});
    // Dismisses the screen this one presents; when it presents none, asks its presenter to dismiss it.
    // With nothing to dismiss the completion runs at once.
    void dismiss(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    // The last of the chain of presented screens starting here; this screen when it presents none.
    std::shared_ptr<ViewController> topPresentedViewController();

    // Containment.
    std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    void addChild(const std::shared_ptr<ViewController>& child);
    void removeFromParent();
    // The navigation container that holds this screen (directly or through other containers), or null.
    std::shared_ptr<NavigationController> navigationController() const;

    // Segues of the screen's scene.
    std::shared_ptr<const Storyboard> storyboard() const { return storyboard_; }
    // Fails when the scene has no segue with that identifier (or the screen has no scene).
    foundation::Status performSegue(const std::string& identifier, const std::shared_ptr<Responder>& sender);
    // Called on the source before the destination loads its view.
    virtual void prepare(StoryboardSegue& segue, const std::shared_ptr<Responder>& sender);

    // Appearance as windows and containers drive it (see 2. above).
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    AppearanceState appearanceState() const { return appearance_; }

    // Puts this screen's view under everything else in `window`, filling it, and makes it appear.
    // Window::setRootViewController uses this; the window then also owns the screen.
    void showInWindow(const std::shared_ptr<Window>& window);
    // The window the screen's view is in, or null.
    std::shared_ptr<Window> window() const;

    // Sends the memory warning to `root` and to every screen it contains or presents.
    static void deliverMemoryWarning(const std::shared_ptr<ViewController>& root);

    // Finishes an animated transition of this screen at once (presentation, dismissal, push, pop).
    void finishTransitions();

    std::shared_ptr<Responder> nextResponder() const override;

protected:
    // For `loadView` overrides.
    void setView(std::shared_ptr<View> view);
    // Containers return the children whose appearance follows their own.
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return {}; }
    // Containers with a bar show a screen's changed title.
    virtual void childTitleDidChange(ViewController& child) { (void)child; }

    // Runs `finish` now, or after `duration` on the main queue when animated; `finishTransitions`
    // or a later transition of the same screen runs it early. `finish` runs once; presentations
    // asked for while the transition was being set up follow it.
    void runTransition(bool animated, double duration, std::function<void()> finish);
    bool isTransitioning() const;

    // Marks the part of a transition in which views load and appearance calls begin. A presentation
    // asked for meanwhile (say, from the `viewDidLoad` of a screen being pushed) waits until the
    // transition has finished, so that the appearance calls stay in pairs and in order.
    class TransitionSetup {
    public:
        explicit TransitionSetup(ViewController& controller);
        ~TransitionSetup();
        TransitionSetup(const TransitionSetup&) = delete;
        TransitionSetup& operator=(const TransitionSetup&) = delete;

    private:
        ViewController& controller_;
        bool previous_;
    };

private:
    friend class Storyboard;
    friend class ViewTemplate;
    friend class StoryboardSegue;
    friend class View;

    struct Transition;

    // The outermost container: the screen that presents for this one.
    std::shared_ptr<ViewController> presentationContext();
    void performSegue(const SegueDescription& segue, const std::shared_ptr<Responder>& sender);
    void runDeferred();
    void close(bool animated);
    // `restorePresenter` false: the presenter goes too, so it does not come back on screen.
    void dismissPresented(bool animated, std::function<void()> completion, bool restorePresenter = true);
    void forwardAppearance(bool isAppearing, bool animated);
    // The root view has just entered a window: the screen it presents comes along.
    void rootViewMovedToWindow();

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    std::string nibName_;
    std::string title_;
    std::string className_;

    std::shared_ptr<const Storyboard> storyboard_;
    const SceneTemplate* scene_ = nullptr;

    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::fullScreen;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    // The presenter went off screen for this presentation and comes back on dismissal.
    bool presenterHidden_ = false;
    // The window the presentation was shown in, where the presenter's view comes back.
    std::weak_ptr<Window> presentationWindow_;

    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;

    AppearanceState appearance_ = AppearanceState::disappeared;
    bool appearanceAnimated_ = false;
    std::shared_ptr<Transition> transition_;
    bool settingUpTransition_ = false;
    std::vector<std::function<void()>> deferred_;
};

} // namespace ui
