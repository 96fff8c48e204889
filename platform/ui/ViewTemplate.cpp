/*
 * Builds a view tree from a flat list of nodes in fixed phases. First it creates every view and
 * applies its properties, then it links children by index, then it wires outlets, connections,
 * actions, segues and cell prototypes to an owner, and last it calls `awakeFromNib` on each view.
 * Every view exists before any wiring, so a node can refer to any other node by index. Node 0 is
 * the root and is the view returned.
 */
#include "platform/ui/ViewTemplate.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <stdexcept>

namespace ui {

ViewTemplate::ViewTemplate(std::string file, const ClassInfo* ownerClass, std::vector<Node> nodes,
                           std::shared_ptr<const ClassRegistry> registry, std::string reuseIdentifier)
    : file_(std::move(file)), ownerClass_(ownerClass), nodes_(std::move(nodes)),
      registry_(std::move(registry)), reuseIdentifier_(std::move(reuseIdentifier))
{
    // `instantiate` returns `views.front()`, so a template with no nodes cannot be built.
    if (nodes_.empty()) {
        throw std::logic_error("a view template needs a root view");
    }
}

std::shared_ptr<View> ViewTemplate::instantiate() const
{
    return instantiate(nullptr);
}

std::shared_ptr<View> ViewTemplate::instantiate(const std::shared_ptr<Responder>& givenOwner) const
{
    // When the template names an owner class, a missing owner or one of the wrong class throws
    // before any view is made.
    if (ownerClass_ && (!givenOwner || !ownerClass_->isInstance(*givenOwner))) {
        throw std::logic_error(file_ + ": the owner must be a " + ownerClass_->name());
    }

    std::vector<std::shared_ptr<View>> views;
    views.reserve(nodes_.size());
    for (const auto& node : nodes_) {
        auto view = std::dynamic_pointer_cast<View>(node.viewClass->create());
        if (!view) {
            throw std::logic_error("class " + node.viewClass->name() + " did not make a view");
        }
        for (const auto& apply : node.properties) {
            apply(*view);
        }
        views.push_back(std::move(view));
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        // `children` holds indices into `views`, added in the order listed.
        for (auto child : nodes_[i].children) {
            views[i]->addSubview(views[child]);
        }
    }

    const std::shared_ptr<Responder> owner =
        givenOwner ? givenOwner : std::static_pointer_cast<Responder>(views.front());
    const std::weak_ptr<Responder> weakOwner = owner;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const auto& node = nodes_[i];
        const auto& view = views[i];
        if (node.outlet) {
            (*node.outlet)(*owner, view);
        }
        for (const auto& connection : node.connections) {
            const std::shared_ptr<Responder> target =
                connection.target < 0 ? owner : std::static_pointer_cast<Responder>(views[connection.target]);
            connection.set(*view, target);
        }
        const std::weak_ptr<View> weakSender = view;
        for (const auto& action : node.actions) {
            // The closure holds only weak references, so the view that keeps the subscription does
            // not keep itself or the owner alive. The handler runs only while both still exist.
            action.subscribe(*view, [weakOwner, weakSender, handler = action.handler] {
                auto target = weakOwner.lock();
                auto sender = weakSender.lock();
                if (target && sender) {
                    handler(*target, sender);
                }
            });
        }
        if (node.segue) {
            node.segueTrigger(*view, [weakOwner, weakSender, segue = *node.segue] {
                // A segue needs a ViewController owner. When the root view is the owner, the cast
                // gives null and the trigger does nothing.
                auto controller = std::dynamic_pointer_cast<ViewController>(weakOwner.lock());
                auto sender = weakSender.lock();
                if (controller && sender) {
                    controller->performSegue(segue, sender);
                }
            });
        }
        for (const auto& prototype : node.prototypes) {
            prototype.hand(*view, prototype.prototype->reuseIdentifier(), prototype.prototype);
        }
    }

    // This runs after all wiring, so each view's outlets, subviews and targets are already set.
    for (const auto& view : views) {
        view->awakeFromNib();
    }
    return views.front();
}

} // namespace ui
