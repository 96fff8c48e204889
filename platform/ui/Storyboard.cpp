/*
 * Builds the screens of a storyboard from its scene templates. The constructor checks that each
 * scene name the storyboard points at (the initial scene, navigation roots, and the destinations
 * of segues that are not `close`, both those of a scene and those on its view's nodes) is a real
 * scene, so later lookups with `at` cannot miss. The two public instantiate calls find a scene and
 * pass it to the private `instantiate`. That call makes the controller through its registered
 * class, links it to this storyboard and scene, applies title and properties, builds a navigation
 * container's root scene in the same way, and then wakes the controller. `shared_from_this` needs
 * the storyboard to be owned by a shared_ptr before any screen is made.
 */
#include "platform/ui/Storyboard.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewTemplate.h"

#include <stdexcept>

namespace ui {

Storyboard::Storyboard(std::string file, std::string initialScene,
                       std::map<std::string, SceneTemplate> scenes,
                       std::shared_ptr<const ClassRegistry> registry)
    : file_(std::move(file)), initialScene_(std::move(initialScene)), scenes_(std::move(scenes)),
      registry_(std::move(registry))
{
    // The loader checked all of this; a storyboard put together otherwise must hold together too,
    // since making its screens looks scenes up without asking.
    auto require = [this](const std::string& name, const std::string& what) {
        // Throws a logic_error naming the file, what was looked for and the missing name.
        if (scenes_.count(name) == 0) {
            throw std::logic_error(file_ + ": " + what + " \"" + name + "\" is not a scene");
        }
    };
    require(initialScene_, "the initial scene");
    for (const auto& [name, scene] : scenes_) {
        // `instantiate` calls `controllerClass->create()` without checking, so a scene without a
        // class is rejected here.
        if (!scene.controllerClass) {
            throw std::logic_error(file_ + ": scene \"" + name + "\" has no controller class");
        }
        // An empty root means the scene is not a navigation container.
        if (!scene.root.empty()) {
            require(scene.root, "the root of scene \"" + name + "\"");
        }
        for (const auto& [identifier, segue] : scene.segues) {
            // A close segue goes back rather than to a scene, so it has no destination to check.
            if (segue.kind != SegueKind::close) {
                require(segue.destination, "the destination of segue \"" + identifier + "\"");
            }
        }
        // A scene whose controller makes its own view has no nodes and so no control segues.
        if (!scene.view) {
            continue;
        }
        for (const auto& node : scene.view->nodes()) {
            if (node.segue && node.segue->kind != SegueKind::close) {
                require(node.segue->destination, "the destination of the segue of " + node.location);
            }
        }
    }
}

const SceneTemplate* Storyboard::scene(const std::string& name) const
{
    auto it = scenes_.find(name);
    // The pointer points into scenes_, which only the constructor fills.
    return it == scenes_.end() ? nullptr : &it->second;
}

std::vector<std::string> Storyboard::sceneNames() const
{
    std::vector<std::string> names;
    // std::map iterates in key order, so the names come out sorted.
    for (const auto& entry : scenes_) {
        names.push_back(entry.first);
    }
    return names;
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() const
{
    // `at` cannot miss here because the constructor required the initial scene.
    return instantiate(scenes_.at(initialScene_));
}

foundation::Result<std::shared_ptr<ViewController>>
Storyboard::instantiateViewController(const std::string& sceneName) const
{
    const SceneTemplate* found = scene(sceneName);
    // An unknown name is reported as a failure value, not thrown as in the constructor.
    if (!found) {
        return foundation::Result<std::shared_ptr<ViewController>>::failure(file_ + ": no scene named \"" +
                                                                            sceneName + "\"");
    }
    return instantiate(*found);
}

std::shared_ptr<ViewController> Storyboard::instantiate(const SceneTemplate& scene) const
{
    // The registry makes some object; the cast checks that it really is a view controller.
    auto controller = std::dynamic_pointer_cast<ViewController>(scene.controllerClass->create());
    if (!controller) {
        throw std::logic_error("class " + scene.controllerClass->name() + " did not make a view controller");
    }
    controller->storyboard_ = shared_from_this();
    // Points into scenes_, so it is valid only while this storyboard exists.
    controller->scene_ = &scene;
    controller->className_ = scene.controllerClass->name();
    if (scene.title) {
        controller->setTitle(*scene.title);
    }
    // Properties are applied after the title, so a property that sets the title wins.
    for (const auto& apply : scene.properties) {
        apply(*controller);
    }
    if (!scene.root.empty()) {
        auto navigation = std::dynamic_pointer_cast<NavigationController>(controller);
        // The root scene is built by the same call (and woken) first, then installed without
        // animation, before the bar properties are applied.
        navigation->setViewControllers({instantiate(scenes_.at(scene.root))}, false);
        for (const auto& apply : scene.navigationBar) {
            apply(*navigation->navigationBar());
        }
    }
    // Woken last, once its properties and any root controller are in place.
    controller->awakeFromNib();
    return controller;
}

} // namespace ui
