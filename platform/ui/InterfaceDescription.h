#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/PropertyDecoder.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// The parsed form of an interface description file (docs/interface-descriptions.md), checked for its
// shape only: which class, outlet or property names exist is the loader's business.

enum class SegueKind { show, present, close };

struct SegueDescription {
    std::optional<std::string> identifier;
    SegueKind kind = SegueKind::show;
    // The scene shown; empty for `close`.
    std::string destination;
    bool animated = true;
    std::string location;
};

struct ViewDescription {
    std::string className;
    // Name by which connections in the same file refer to the view.
    std::string id;
    // Outlet of the owner that this view is connected to.
    std::string outlet;
    std::vector<std::pair<std::string, Json>> properties;
    // (event, action of the owner)
    std::vector<std::pair<std::string, std::string>> actions;
    // (connection name, "owner" or the id of a view)
    std::vector<std::pair<std::string, std::string>> connections;
    std::optional<SegueDescription> segue;
    std::vector<ViewDescription> subviews;
    // Only for prototypes: the identifier under which the host keeps them.
    std::string reuseIdentifier;
    std::vector<ViewDescription> prototypes;
    // Where the element is in its file, for messages: `scene "gallery" > View > Button "save"`.
    std::string location;
};

struct SceneDescription {
    std::string name;
    std::string className;
    std::optional<std::string> title;
    std::vector<std::pair<std::string, Json>> properties;
    std::optional<ViewDescription> view;
    // Segues performed from code, looked up by identifier.
    std::vector<SegueDescription> segues;
    // Navigation containers: the scene of the first screen, and their bar's properties.
    std::string root;
    std::vector<std::pair<std::string, Json>> navigationBar;
    std::string location;
};

struct InterfaceDescription {
    enum class Kind { storyboard, nib };

    std::string file;
    Kind kind = Kind::storyboard;
    // Storyboards.
    std::string initialScene;
    std::vector<SceneDescription> scenes;
    // Nibs: the class of the controller that loads the view, and the view.
    std::string owner;
    std::optional<ViewDescription> view;

    // `file` names the source in messages.
    static foundation::Result<InterfaceDescription> parse(std::string_view text, const std::string& file);
    static foundation::Result<InterfaceDescription> fromJson(const Json& json, const std::string& file);

    const SceneDescription* scene(const std::string& name) const;
};

} // namespace ui
