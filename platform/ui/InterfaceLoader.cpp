/*
 * Turns named interface descriptions into bound templates. read finds a name's JSON in the
 * resources directory and parses it. A Binder then checks every class, property, outlet, action,
 * connection and segue against the class registry and builds a Storyboard or ViewTemplate. Binder
 * throws BindError at the first problem, and the bind entry points turn it into a failed Result.
 * Each loader caches the storyboards, nibs and images it binds successfully, by name. Failures are
 * not cached, so a later call reads again. A process-wide current loader is built lazily from the
 * shared registry and the main bundle, and can be replaced.
 */
#include "platform/ui/InterfaceLoader.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewTemplate.h"

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace ui {

using foundation::Result;

namespace {

// Guards only currentLoader, and only for current and setCurrent.
std::mutex currentMutex;
std::shared_ptr<InterfaceLoader> currentLoader;

// Thrown inside binding only; the entry points turn it into the Result's error.
struct BindError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// {"a", "b"} gives "a, b"; an empty list gives "none", so messages never end with an empty
// "(known: )".
std::string list(const std::vector<std::string>& names)
{
    if (names.empty()) {
        return "none";
    }
    std::string text;
    for (const auto& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// Checks one description against the registry and builds its templates.
class Binder {
public:
    // The description is held by reference. Each Binder here is a temporary inside one
    // bindStoryboard or bindNib call, so the description outlives it.
    Binder(std::shared_ptr<const ClassRegistry> registry, const InterfaceDescription& description,
           PropertyContext context)
        : registry_(std::move(registry)), description_(description), context_(std::move(context))
    {
    }

    std::shared_ptr<const Storyboard> storyboard()
    {
        // Null when no class of that name is registered; then no scene counts as a navigation
        // container.
        const ClassInfo* navigationClass = registry_->find("NavigationController");
        std::map<std::string, SceneTemplate> scenes;
        for (const auto& scene : description_.scenes) {
            // Scenes are bound in description order and binding stops at the first one that fails.
            // Scene names are unique after parsing, so emplace never drops one.
            scenes.emplace(scene.name, bindScene(scene, navigationClass));
        }
        return std::make_shared<Storyboard>(description_.file, description_.initialScene, std::move(scenes),
                                            registry_);
    }

    std::shared_ptr<const ViewTemplate> nib()
    {
        const ClassInfo* owner = registry_->find(description_.owner);
        if (!owner) {
            fail("owner", "unknown class \"" + description_.owner + "\"");
        }
        // The parser always fills view for a nib. The owner may be a controller or a view class,
        // and only a controller owner lets its views fire segues.
        return bindTemplate(*description_.view, owner, owner->kind() == ClassKind::controller, false, {});
    }

private:
    // Everything one view tree shares: its owner, and the ids its connections refer to.
    struct Scope {
        const ClassInfo* owner = nullptr;
        bool ownerIsController = false;
        bool inStoryboard = false;
        std::vector<ViewTemplate::Node> nodes;
        // Each view id maps to its node's index in nodes.
        std::map<std::string, std::size_t> ids;
        struct PendingConnection {
            std::size_t node;
            std::string name;
            const ClassInfo::Reference* reference;
            std::string target;
            std::string location;
        };
        // Connections wait until the whole tree is added, so a view may name an id that appears
        // later in the tree.
        std::vector<PendingConnection> connections;
        // Outlet name -> location of the view connected to it.
        std::map<std::string, std::string> outlets;
    };

    [[noreturn]] void fail(const std::string& location, const std::string& message) const
    {
        // Messages read "file: location: message".
        throw BindError(description_.file + ": " + location + ": " + message);
    }

    std::vector<AppliedProperty> bindProperties(const ClassInfo& info,
                                                const std::vector<std::pair<std::string, Json>>& properties,
                                                const std::string& location) const
    {
        std::vector<AppliedProperty> applied;
        for (const auto& [name, value] : properties) {
            // Each property named in the description must exist on the class. Its binder converts
            // the JSON using the context, which carries the file name and the image lookup.
            const PropertyBinder* binder = info.property(name);
            if (!binder) {
                fail(location, "unknown property \"" + name + "\" of " + info.name() +
                                   " (known: " + list(info.propertyNames()) + ")");
            }
            auto bound = (*binder)(value, context_);
            if (!bound) {
                fail(location, "property \"" + name + "\" of " + info.name() + ": " + bound.error().message);
            }
            applied.push_back(std::move(*bound));
        }
        return applied;
    }

    const ClassInfo& viewClass(const std::string& name, const std::string& location) const
    {
        const ClassInfo* info = registry_->find(name);
        if (!info) {
            fail(location, "unknown class \"" + name + "\"");
        }
        // Rejects controller classes, so a view tree holds view classes only.
        if (info->kind() != ClassKind::view) {
            fail(location, "\"" + name + "\" is a controller class, not a view class");
        }
        return *info;
    }

    SceneTemplate bindScene(const SceneDescription& scene, const ClassInfo* navigationClass) const
    {
        const ClassInfo* info = registry_->find(scene.className);
        if (!info) {
            fail(scene.location, "unknown class \"" + scene.className + "\"");
        }
        if (info->kind() != ClassKind::controller) {
            fail(scene.location, "\"" + scene.className + "\" is a view class, not a controller class");
        }
        // A scene counts as a navigation container when isSubclassOf holds against the registered
        // NavigationController.
        const bool isNavigation = navigationClass && info->isSubclassOf(*navigationClass);

        SceneTemplate bound;
        bound.name = scene.name;
        bound.controllerClass = info;
        bound.title = scene.title;
        bound.properties = bindProperties(*info, scene.properties, scene.location);
        if (scene.view) {
            if (isNavigation) {
                fail(scene.location, "a navigation container makes its own view");
            }
            bound.view = bindTemplate(*scene.view, info, true, true, {});
        }
        if (isNavigation) {
            if (scene.root.empty()) {
                fail(scene.location, "a navigation container needs a \"root\" scene");
            }
            // The parser has already checked that the root scene exists. If its class is unknown,
            // rootClass is null and this check is skipped, leaving the error to that scene's own
            // binding.
            const SceneDescription* root = description_.scene(scene.root);
            const ClassInfo* rootClass = root ? registry_->find(root->className) : nullptr;
            if (rootClass && rootClass->isSubclassOf(*navigationClass)) {
                fail(scene.location,
                     "the root scene \"" + scene.root + "\" is itself a navigation container");
            }
            bound.root = scene.root;
            const ClassInfo* barClass = registry_->find("NavigationBar");
            if (!barClass && !scene.navigationBar.empty()) {
                fail(scene.location, "the class NavigationBar is not registered");
            }
            // Bar properties are bound only when NavigationBar is registered. With no bar class
            // and no bar properties, navigationBar stays empty.
            if (barClass) {
                bound.navigationBar =
                    bindProperties(*barClass, scene.navigationBar, scene.location + " > navigationBar");
            }
        } else if (!scene.root.empty() || !scene.navigationBar.empty()) {
            fail(scene.location, "\"root\" and \"navigationBar\" belong to navigation containers, and " +
                                     scene.className + " is none");
        }

        for (const auto& segue : scene.segues) {
            // Dereferencing is valid because the parser requires identifiers on scene segues.
            // emplace keeps the first entry for a key, and the parser has already rejected
            // duplicates within a scene.
            bound.segues.emplace(*segue.identifier, segue);
        }
        if (bound.view) {
            // Control segues that have identifiers join the same map, so code can also perform
            // them by name; those without one are fired only by their control.
            for (const auto& node : bound.view->nodes()) {
                if (node.segue && node.segue->identifier) {
                    bound.segues.emplace(*node.segue->identifier, *node.segue);
                }
            }
        }
        return bound;
    }

    std::shared_ptr<const ViewTemplate> bindTemplate(const ViewDescription& root, const ClassInfo* owner,
                                                     bool ownerIsController, bool inStoryboard,
                                                     const std::string& reuseIdentifier) const
    {
        Scope scope;
        // A prototype's root view is its own owner.
        scope.owner = owner ? owner : &viewClass(root.className, root.location);
        scope.ownerIsController = ownerIsController;
        scope.inStoryboard = inStoryboard;
        // addNode fills nodes in pre-order, so the root is node 0 and each parent comes before its
        // descendants.
        addNode(root, scope);
        for (const auto& pending : scope.connections) {
            const ClassInfo* target = nullptr;
            // -1 marks the owner as the target; otherwise this holds the target view's node index.
            int targetIndex = -1;
            if (pending.target == "owner") {
                target = scope.owner;
            } else {
                auto it = scope.ids.find(pending.target);
                if (it == scope.ids.end()) {
                    fail(pending.location, "connection \"" + pending.name + "\" names \"" + pending.target +
                                               "\", which is neither \"owner\" nor the id of a view here");
                }
                targetIndex = static_cast<int>(it->second);
                target = scope.nodes[it->second].viewClass;
            }
            // The owner or view that is named must be of the type the connection declares.
            if (!pending.reference->targetType.isSatisfiedBy(*target)) {
                fail(pending.location, "connection \"" + pending.name + "\" takes a " +
                                           pending.reference->targetType.typeName + ", but " +
                                           target->name() + " is not one");
            }
            scope.nodes[pending.node].connections.push_back(
                {pending.name, pending.reference->set, targetIndex});
        }
        // The owner's code uses every outlet it declares, so one left unconnected would fail only
        // when the screen runs.
        std::vector<std::string> missing;
        // For a prototype, the owner is the root view's class, so that class's outlets must be
        // connected inside the prototype itself.
        for (const auto& name : scope.owner->outletNames()) {
            if (scope.outlets.count(name) == 0) {
                missing.push_back(name);
            }
        }
        if (!missing.empty()) {
            // Reports the first unconnected outlet and lists all of them.
            fail(root.location, "missing outlet \"" + missing.front() + "\" of " + scope.owner->name() +
                                    ": no view here is connected to it (unconnected: " + list(missing) + ")");
        }
        return std::make_shared<const ViewTemplate>(description_.file, owner, std::move(scope.nodes),
                                                    registry_, reuseIdentifier);
    }

    std::size_t addNode(const ViewDescription& view, Scope& scope) const
    {
        const ClassInfo& info = viewClass(view.className, view.location);
        // The index is taken before the children are added, so it stays this node's index.
        const std::size_t index = scope.nodes.size();
        scope.nodes.emplace_back();
        {
            // The reference lives only inside this block. Adding subviews later appends to nodes
            // and can reallocate it, which is why the code below indexes nodes again each time.
            auto& node = scope.nodes[index];
            node.viewClass = &info;
            node.id = view.id;
            node.location = view.location;
        }
        // Ids are unique within one template. A prototype has its own Scope, so an id may repeat
        // there.
        if (!view.id.empty() && !scope.ids.emplace(view.id, index).second) {
            fail(view.location, "a second view has the id \"" + view.id + "\"");
        }
        scope.nodes[index].properties = bindProperties(info, view.properties, view.location);

        if (!view.outlet.empty()) {
            const auto* outlet = scope.owner->outlet(view.outlet);
            if (!outlet) {
                fail(view.location, "unknown outlet \"" + view.outlet + "\" of " + scope.owner->name() +
                                        " (known: " + list(scope.owner->outletNames()) + ")");
            }
            if (!outlet->targetType.isSatisfiedBy(info)) {
                fail(view.location, "outlet \"" + view.outlet + "\" of " + scope.owner->name() + " takes a " +
                                        outlet->targetType.typeName + ", but " + info.name() + " is not one");
            }
            // Each outlet takes exactly one view; a second view fails and names where the first
            // one is.
            if (auto [first, added] = scope.outlets.emplace(view.outlet, view.location); !added) {
                fail(view.location, "outlet \"" + view.outlet + "\" of " + scope.owner->name() +
                                        " is already connected to " + first->second);
            }
            scope.nodes[index].outlet = outlet->set;
        }

        for (const auto& [event, action] : view.actions) {
            const EventBinder* binder = info.event(event);
            if (!binder) {
                fail(view.location, info.name() + " has no event \"" + event +
                                        "\" (known: " + list(info.eventNames()) + ")");
            }
            const ActionHandler* handler = scope.owner->action(action);
            if (!handler) {
                fail(view.location, "unknown action \"" + action + "\" of " + scope.owner->name() +
                                        " (known: " + list(scope.owner->actionNames()) + ")");
            }
            scope.nodes[index].actions.push_back({event, *binder, action, *handler});
        }

        for (const auto& [name, target] : view.connections) {
            const auto* reference = info.connection(name);
            if (!reference) {
                fail(view.location, "unknown connection \"" + name + "\" of " + info.name() +
                                        " (known: " + list(info.connectionNames()) + ")");
            }
            // Only the connection's name is checked now; its target is resolved in bindTemplate
            // once every id is known.
            scope.connections.push_back({index, name, reference, target, view.location});
        }

        if (view.segue) {
            // A segue needs the control to have a touchUpInside event to fire it.
            const EventBinder* trigger = info.event("touchUpInside");
            if (!trigger) {
                fail(view.segue->location,
                     "a segue is fired by a touchUpInside event, and " + info.name() + " has none");
            }
            // Prototypes are bound with ownerIsController false, so no view inside a prototype can
            // fire a segue.
            if (!scope.ownerIsController) {
                fail(view.segue->location, "only the views of a screen can fire segues");
            }
            // In a nib the only segue allowed is close.
            if (view.segue->kind != SegueKind::close && !scope.inStoryboard) {
                fail(view.segue->location,
                     "a segue to another scene needs a storyboard; here a control can only close");
            }
            scope.nodes[index].segue = *view.segue;
            scope.nodes[index].segueTrigger = *trigger;
        }

        if (!view.prototypes.empty()) {
            const PrototypeSetter* setter = info.prototypeSetter();
            if (!setter) {
                fail(view.location, info.name() + " takes no prototypes");
            }
            std::set<std::string> reuseIdentifiers;
            for (const auto& prototype : view.prototypes) {
                // Reuse identifiers must be unique among one host view's prototypes.
                if (!reuseIdentifiers.insert(prototype.reuseIdentifier).second) {
                    fail(prototype.location,
                         "a second prototype has the reuse identifier \"" + prototype.reuseIdentifier + "\"");
                }
                auto bound =
                    bindTemplate(prototype, nullptr, false, scope.inStoryboard, prototype.reuseIdentifier);
                scope.nodes[index].prototypes.push_back({*setter, std::move(bound)});
            }
        }

        for (const auto& subview : view.subviews) {
            const std::size_t child = addNode(subview, scope);
            scope.nodes[index].children.push_back(child);
        }
        return index;
    }

    std::shared_ptr<const ClassRegistry> registry_;
    const InterfaceDescription& description_;
    PropertyContext context_;
};

} // namespace

InterfaceLoader::InterfaceLoader(std::shared_ptr<const ClassRegistry> registry,
                                 std::filesystem::path resourcesDirectory)
    : registry_(std::move(registry)), resourcesDirectory_(std::move(resourcesDirectory))
{
    if (!registry_) {
        // Every binding looks classes up in the registry, so a null registry is refused at
        // construction.
        throw std::logic_error("an interface loader needs a class registry");
    }
}

std::shared_ptr<InterfaceLoader> InterfaceLoader::current()
{
    std::lock_guard lock(currentMutex);
    // The first caller builds the default loader under the lock, so concurrent first calls share
    // one instance.
    if (!currentLoader) {
        currentLoader = std::make_shared<InterfaceLoader>(ClassRegistry::sharedPointer(),
                                                          foundation::Bundle::main().resourcesDirectory());
    }
    return currentLoader;
}

std::shared_ptr<InterfaceLoader> InterfaceLoader::setCurrent(std::shared_ptr<InterfaceLoader> loader)
{
    std::lock_guard lock(currentMutex);
    // Returns the previous loader. Passing null makes the next current() build a fresh default
    // loader.
    std::swap(currentLoader, loader);
    return loader;
}

Result<InterfaceDescription> InterfaceLoader::read(const std::string& name)
{
    // The name with ".json" appended is what messages call the file.
    const std::string file = name + ".json";
    const auto path = foundation::Bundle(resourcesDirectory_).pathForResource(name, "json");
    if (!path) {
        return Result<InterfaceDescription>::failure(file + ": no such interface description in " +
                                                     resourcesDirectory_.string());
    }
    std::ifstream stream(*path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    // A stream state other than good or end of file counts as unreadable.
    if (!stream.good() && !stream.eof()) {
        return Result<InterfaceDescription>::failure(file + ": could not be read");
    }
    return InterfaceDescription::parse(text.str(), file);
}

Result<std::shared_ptr<const Storyboard>> InterfaceLoader::storyboard(const std::string& name)
{
    // A cache hit skips reading and binding entirely.
    if (auto it = storyboards_.find(name); it != storyboards_.end()) {
        return it->second;
    }
    auto description = read(name);
    if (!description) {
        return description.error();
    }
    auto bound = bindStoryboard(*description);
    if (bound) {
        // Only a successful binding is cached; a failed name is read and bound again on the next
        // call.
        storyboards_.emplace(name, *bound);
    }
    return bound;
}

Result<std::shared_ptr<const ViewTemplate>> InterfaceLoader::nib(const std::string& name)
{
    if (auto it = nibs_.find(name); it != nibs_.end()) {
        return it->second;
    }
    auto description = read(name);
    if (!description) {
        return description.error();
    }
    auto bound = bindNib(*description);
    if (bound) {
        nibs_.emplace(name, *bound);
    }
    return bound;
}

Result<std::shared_ptr<const Storyboard>> InterfaceLoader::storyboardFromText(std::string_view text,
                                                                              const std::string& file)
{
    // Text bindings are never cached; file only names the source in messages.
    auto description = InterfaceDescription::parse(text, file);
    if (!description) {
        return description.error();
    }
    return bindStoryboard(*description);
}

Result<std::shared_ptr<const ViewTemplate>> InterfaceLoader::nibFromText(std::string_view text,
                                                                         const std::string& file)
{
    auto description = InterfaceDescription::parse(text, file);
    if (!description) {
        return description.error();
    }
    return bindNib(*description);
}

Result<std::shared_ptr<const Storyboard>>
InterfaceLoader::bindStoryboard(const InterfaceDescription& description)
{
    if (description.kind != InterfaceDescription::Kind::storyboard) {
        return Result<std::shared_ptr<const Storyboard>>::failure(description.file +
                                                                  ": is a nib, not a storyboard with scenes");
    }
    // Images named by properties load through this loader, so they share its cache and resources
    // directory.
    PropertyContext context{description.file, [this](const std::string& name) { return imageNamed(name); }};
    try {
        // Binder is a temporary here, so the description it holds by reference outlives it.
        return Binder(registry_, description, std::move(context)).storyboard();
    } catch (const BindError& error) {
        return Result<std::shared_ptr<const Storyboard>>::failure(error.what());
    }
}

Result<std::shared_ptr<const ViewTemplate>> InterfaceLoader::bindNib(const InterfaceDescription& description)
{
    if (description.kind != InterfaceDescription::Kind::nib) {
        return Result<std::shared_ptr<const ViewTemplate>>::failure(
            description.file + ": is a storyboard, not a nib with one view");
    }
    PropertyContext context{description.file, [this](const std::string& name) { return imageNamed(name); }};
    try {
        return Binder(registry_, description, std::move(context)).nib();
    } catch (const BindError& error) {
        return Result<std::shared_ptr<const ViewTemplate>>::failure(error.what());
    }
}

Result<graphics::ImagePtr> InterfaceLoader::imageNamed(const std::string& name)
{
    if (auto it = images_.find(name); it != images_.end()) {
        return it->second;
    }
    const foundation::Bundle bundle(resourcesDirectory_);
    // Looks first for the bare name in the resources directory, then in its "images" subdirectory.
    auto path = bundle.pathForResource(name);
    if (!path) {
        path = bundle.pathForResource(name, {}, "images");
    }
    if (!path) {
        return Result<graphics::ImagePtr>::failure("no image named \"" + name + "\" among the resources");
    }
    auto image = graphics::Image::load(*path);
    if (!image) {
        return Result<graphics::ImagePtr>::failure("image \"" + name + "\": " + image.error().message);
    }
    // Only a loaded image is cached; a missing or failing name is searched again on each request.
    images_.emplace(name, *image);
    return *image;
}

} // namespace ui
