#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/InterfaceDescription.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ViewController;
class ViewTemplate;

// One scene of a storyboard, checked against the class registry.
struct SceneTemplate {
    std::string name;
    const ClassInfo* controllerClass = nullptr;
    std::optional<std::string> title;
    std::vector<AppliedProperty> properties;
    // Null when the controller makes its own view.
    std::shared_ptr<const ViewTemplate> view;
    // Every segue of the scene that has an identifier, from code or from a control.
    std::map<std::string, SegueDescription> segues;
    // Navigation containers.
    std::string root;
    std::vector<AppliedProperty> navigationBar;
};

// The screens of a main interface description and how they lead to each other. Screens made here
// know their storyboard and scene, so their segues can make the screens they lead to.
class Storyboard : public std::enable_shared_from_this<Storyboard> {
public:
    // An initial scene, root or segue destination that is not among `scenes` is a programmer mistake
    // (std::logic_error).
    Storyboard(std::string file, std::string initialScene, std::map<std::string, SceneTemplate> scenes,
               std::shared_ptr<const ClassRegistry> registry);

    const std::string& file() const { return file_; }
    const std::string& initialSceneName() const { return initialScene_; }
    const SceneTemplate* scene(const std::string& name) const;
    std::vector<std::string> sceneNames() const;

    std::shared_ptr<ViewController> instantiateInitialViewController() const;
    // Fails for a name that is not a scene of this storyboard.
    foundation::Result<std::shared_ptr<ViewController>>
    instantiateViewController(const std::string& sceneName) const;

private:
    std::shared_ptr<ViewController> instantiate(const SceneTemplate& scene) const;

    std::string file_;
    std::string initialScene_;
    std::map<std::string, SceneTemplate> scenes_;
    std::shared_ptr<const ClassRegistry> registry_;
};

} // namespace ui
