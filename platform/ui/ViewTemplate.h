#pragma once

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/InterfaceDescription.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class View;

/*
 * A view tree of an interface description, checked against the class registry and ready to be made
 * any number of times: a scene's root view, a nib, or a prototype cell.
 *
 * `instantiate(owner)`:
 * 1. creates every view by its class and sets its properties, in file order, then builds the tree;
 * 2. connects outlets to the owner, connections (delegates, data sources) to the owner or to views
 *    of the tree, actions and segue triggers to the controls' events (holding owner and control
 *    weakly), and hands prototypes to their hosts;
 * 3. calls `awakeFromNib` on every view it made, parents before children.
 * A prototype has no separate owner: its root view (the cell) owns its outlets and actions.
 */
class ViewTemplate {
public:
    struct Action {
        std::string event;
        EventBinder subscribe;
        std::string name;
        ActionHandler handler;
    };
    struct Connection {
        std::string name;
        ReferenceSetter set;
        // Index of the target view, or -1 for the owner.
        int target = -1;
    };
    struct Prototype {
        PrototypeSetter hand;
        std::shared_ptr<const ViewTemplate> prototype;
    };
    struct Node {
        const ClassInfo* viewClass = nullptr;
        std::string id;
        std::string location;
        std::vector<AppliedProperty> properties;
        std::optional<ReferenceSetter> outlet;
        std::vector<Action> actions;
        std::vector<Connection> connections;
        std::optional<SegueDescription> segue;
        EventBinder segueTrigger;
        std::vector<Prototype> prototypes;
        std::vector<std::size_t> children;
    };

    ViewTemplate(std::string file, const ClassInfo* ownerClass, std::vector<Node> nodes,
                 std::shared_ptr<const ClassRegistry> registry, std::string reuseIdentifier = {});

    const std::string& file() const { return file_; }
    // Null for a prototype, whose root view is its own owner.
    const ClassInfo* ownerClass() const { return ownerClass_; }
    const ClassInfo& rootClass() const { return *nodes_.front().viewClass; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::vector<Node>& nodes() const { return nodes_; }

    // `owner` must be an instance of the owner class (a programmer mistake otherwise: std::logic_error).
    std::shared_ptr<View> instantiate(const std::shared_ptr<Responder>& owner) const;
    // Prototypes: the root view owns the tree.
    std::shared_ptr<View> instantiate() const;

private:
    std::string file_;
    const ClassInfo* ownerClass_;
    std::vector<Node> nodes_;
    // The classes of the nodes live here.
    std::shared_ptr<const ClassRegistry> registry_;
    std::string reuseIdentifier_;
};

} // namespace ui
