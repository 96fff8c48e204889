#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class NavigationBar;

/*
 * A stack of screens with a bar on top. The container's own view holds the top screen's view and the
 * bar above it; the top screen's view fills the container, or starts below the bar when the bar is
 * shown and opaque.
 *
 * Push and pop run the appearance pairs of the two screens involved (the screen leaving first), once
 * the container itself is on screen: will-disappear of the old top, will-appear of the new one, then
 * (after the slide, when animated) did-disappear and did-appear. A popped screen leaves the container
 * when its transition has finished, so its will-disappear still finds its navigation controller.
 */
class NavigationController : public ViewController {
public:
    static constexpr double pushDuration = 0.35;
    static constexpr double barAnimationDuration = 0.2;

    NavigationController();
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    std::shared_ptr<ViewController> topViewController() const;
    // The screen presented over the top one, if any, else the top one.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // The popped screen; null (and nothing happens) at the first screen.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);

    // The bar exists from construction, before the container's view loads.
    std::shared_ptr<NavigationBar> navigationBar() const { return bar_; }
    bool isNavigationBarHidden() const { return barHidden_; }
    // Without animation the bar goes or comes at once; with it, it slides up out of view or back.
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // Where the top screen's view goes, in the container's coordinates.
    graphics::Rect contentFrame() const;

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;
    void childTitleDidChange(ViewController& child) override;

private:
    class ContainerView;
    enum class Direction { forward, backward };

    void replaceTop(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool animated,
                    Direction direction, std::vector<std::shared_ptr<ViewController>> leaving);
    bool canAdd(const std::shared_ptr<ViewController>& controller) const;
    void updateBar();
    void layoutContainer();
    graphics::Rect barFrame(bool hidden) const;

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
};

} // namespace ui
