/*
 * Turns the JSON of an interface description into plain structs, checking only its shape.
 * parseDocument tells a storyboard from a nib by whether "scenes" or "view" is present. parseScene
 * and parseView then walk the tree and give every element a location path that each message
 * quotes. Helpers throw ShapeError at the first problem, and fromJson turns it into a failed
 * Result prefixed by the file name, so a partly parsed description is never returned.
 * Cross-references, such as segue destinations, root scenes and the initial scene, are checked
 * only after every scene has been parsed.
 */
#include "platform/ui/InterfaceDescription.h"

#include <set>
#include <stdexcept>

namespace ui {

using foundation::Result;

namespace {

// Thrown inside the parser only, and turned into the Result's error at its entry points.
struct ShapeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& location, const std::string& message)
{
    // An empty location means the document itself, so the message stands alone, for example "the
    // initial scene ... is not among the scenes".
    throw ShapeError(location.empty() ? message : location + ": " + message);
}

void checkKeys(const Json& object, const std::set<std::string>& allowed, const std::string& location)
{
    // Any key outside the allowed set fails at once. The message lists the allowed keys
    // comma-separated, in the set's sorted order.
    for (const auto& item : object.items()) {
        if (allowed.count(item.key()) == 0) {
            std::string known;
            for (const auto& key : allowed) {
                known += (known.empty() ? "" : ", ") + key;
            }
            fail(location, "unknown key \"" + item.key() + "\" (known: " + known + ")");
        }
    }
}

const Json& requireObject(const Json& json, const std::string& location, const std::string& what)
{
    if (!json.is_object()) {
        fail(location, what + " must be an object, got " + describeJson(json));
    }
    return json;
}

std::string requireString(const Json& object, const std::string& key, const std::string& location)
{
    auto it = object.find(key);
    if (it == object.end()) {
        fail(location, "missing \"" + key + "\"");
    }
    // A present but empty text is rejected just like a value that is not text.
    if (!it->is_string() || it->get<std::string>().empty()) {
        fail(location, "\"" + key + "\" must be a non-empty text, got " + describeJson(*it));
    }
    return it->get<std::string>();
}

std::string optionalString(const Json& object, const std::string& key, const std::string& location)
{
    auto it = object.find(key);
    // An absent key gives an empty string, so callers cannot tell absence from "". That is why
    // parseScene tests contains before reading the title.
    if (it == object.end()) {
        return {};
    }
    if (!it->is_string()) {
        fail(location, "\"" + key + "\" must be a text, got " + describeJson(*it));
    }
    return it->get<std::string>();
}

std::vector<std::pair<std::string, Json>> pairs(const Json& object, const std::string& key,
                                                const std::string& location)
{
    std::vector<std::pair<std::string, Json>> result;
    auto it = object.find(key);
    if (it == object.end()) {
        // An absent key gives an empty list. A present one must be an object, and its member
        // values are passed on unchecked.
        return result;
    }
    requireObject(*it, location, "\"" + key + "\"");
    for (const auto& item : it->items()) {
        result.emplace_back(item.key(), item.value());
    }
    return result;
}

std::vector<std::pair<std::string, std::string>> textPairs(const Json& object, const std::string& key,
                                                           const std::string& location)
{
    std::vector<std::pair<std::string, std::string>> result;
    for (auto& [name, value] : pairs(object, key, location)) {
        // Actions and connections name something, so each entry's value must be non-empty text.
        if (!value.is_string() || value.get<std::string>().empty()) {
            fail(location, "\"" + key + "\" entry \"" + name + "\" must be a non-empty text, got " +
                               describeJson(value));
        }
        result.emplace_back(name, value.get<std::string>());
    }
    return result;
}

const Json* optionalArray(const Json& object, const std::string& key, const std::string& location)
{
    auto it = object.find(key);
    if (it == object.end()) {
        return nullptr;
    }
    if (!it->is_array()) {
        fail(location, "\"" + key + "\" must be a list, got " + describeJson(*it));
    }
    // Returns a pointer into the JSON so callers can walk the list without copying it; null means
    // the key is absent.
    return &*it;
}

SegueDescription parseSegue(const Json& json, const std::string& location)
{
    requireObject(json, location, "a segue");
    checkKeys(json, {"identifier", "kind", "destination", "animated"}, location);
    SegueDescription segue;
    segue.location = location;
    // A control's segue may leave out its identifier, but a given one must be non-empty text.
    // parseScene requires it for scene segues.
    if (json.contains("identifier")) {
        segue.identifier = requireString(json, "identifier", location);
    }
    const auto kind = requireString(json, "kind", location);
    if (kind == "show") {
        segue.kind = SegueKind::show;
    } else if (kind == "present") {
        segue.kind = SegueKind::present;
    } else if (kind == "close") {
        segue.kind = SegueKind::close;
    } else {
        fail(location, "segue kind must be show, present or close, got \"" + kind + "\"");
    }
    // A close segue must not name a destination and leaves it empty; show and present must name
    // one.
    if (segue.kind == SegueKind::close) {
        if (json.contains("destination")) {
            fail(location, "a close segue has no destination");
        }
    } else {
        segue.destination = requireString(json, "destination", location);
    }
    // When "animated" is absent, the default of true stays.
    if (auto it = json.find("animated"); it != json.end()) {
        if (!it->is_boolean()) {
            fail(location, "\"animated\" must be true or false, got " + describeJson(*it));
        }
        segue.animated = it->get<bool>();
    }
    return segue;
}

// `position` is the view's place among its siblings (1 for the first), 0 for a root.
ViewDescription parseView(const Json& json, const std::string& parentLocation, bool isPrototype,
                          std::size_t position = 0)
{
    requireObject(json, parentLocation, "a view");
    ViewDescription view;
    // The class is read with the parent's location, because this view's own location cannot be
    // built until the class name is known.
    view.className = requireString(json, "class", parentLocation);
    view.id = optionalString(json, "id", parentLocation);
    const std::string outlet = optionalString(json, "outlet", parentLocation);
    // Naming examples: a Button with id "save" becomes Button "save"; one with only outlet ok
    // becomes Button (outlet ok); a second subview with neither becomes Button #2; a root with
    // neither is just Button.
    std::string name = view.className;
    if (!view.id.empty()) {
        name += " \"" + view.id + "\"";
    } else if (!outlet.empty()) {
        name += " (outlet " + outlet + ")";
    } else if (position > 0) {
        name += " #" + std::to_string(position);
    }
    view.location = parentLocation.empty() ? name : parentLocation + " > " + name;
    const auto& location = view.location;

    std::set<std::string> keys = {"class",       "id",    "outlet",   "properties", "actions",
                                  "connections", "segue", "subviews", "prototypes"};
    // A prototype's root may carry reuseIdentifier but not outlet; any other view may carry outlet
    // but not reuseIdentifier.
    if (isPrototype) {
        keys.insert("reuseIdentifier");
        keys.erase("outlet");
    }
    checkKeys(json, keys, location);

    view.outlet = outlet;
    view.properties = pairs(json, "properties", location);
    view.actions = textPairs(json, "actions", location);
    view.connections = textPairs(json, "connections", location);
    if (auto it = json.find("segue"); it != json.end()) {
        view.segue = parseSegue(*it, location + " > segue");
    }
    if (const Json* subviews = optionalArray(json, "subviews", location)) {
        for (std::size_t i = 0; i < subviews->size(); ++i) {
            // Subviews are parsed as ordinary views even under a prototype, so only the
            // prototype's root takes a reuseIdentifier.
            view.subviews.push_back(parseView((*subviews)[i], location, false, i + 1));
        }
    }
    if (const Json* prototypes = optionalArray(json, "prototypes", location)) {
        for (std::size_t i = 0; i < prototypes->size(); ++i) {
            // Prototype locations read like View > prototype > Cell #1, with positions counted
            // from 1.
            auto parsed = parseView((*prototypes)[i], location + " > prototype", true, i + 1);
            // The child parse stores an absent identifier as empty, so the parent checks it here.
            // An explicitly empty text fails here too.
            if (parsed.reuseIdentifier.empty()) {
                fail(parsed.location, "missing \"reuseIdentifier\"");
            }
            view.prototypes.push_back(std::move(parsed));
        }
    }
    if (isPrototype) {
        // Read last. It is reached only for prototypes, because checkKeys already rejected the key
        // on any other view.
        view.reuseIdentifier = optionalString(json, "reuseIdentifier", location);
    }
    return view;
}

SceneDescription parseScene(const Json& json, std::size_t index)
{
    // Until the name is read, the scene is located by its position counted from 1: index 2 gives
    // "scene 3".
    const std::string indexLocation = "scene " + std::to_string(index + 1);
    requireObject(json, indexLocation, "a scene");
    SceneDescription scene;
    scene.name = requireString(json, "name", indexLocation);
    scene.location = "scene \"" + scene.name + "\"";
    const auto& location = scene.location;
    checkKeys(json, {"name", "class", "title", "properties", "view", "segues", "root", "navigationBar"},
              location);
    scene.className = requireString(json, "class", location);
    // A title is stored only when present, so an absent title stays distinct from an empty one.
    if (json.contains("title")) {
        scene.title = optionalString(json, "title", location);
    }
    scene.properties = pairs(json, "properties", location);
    if (auto it = json.find("view"); it != json.end()) {
        scene.view = parseView(*it, location, false);
        if (!scene.view->outlet.empty()) {
            fail(scene.view->location, "the root view is the controller's view and takes no outlet");
        }
    }
    if (const Json* segues = optionalArray(json, "segues", location)) {
        for (std::size_t i = 0; i < segues->size(); ++i) {
            auto segue = parseSegue((*segues)[i], location + " > segue " + std::to_string(i + 1));
            // No control fires a scene segue, so code can find it only by its identifier.
            if (!segue.identifier) {
                fail(segue.location, "a segue performed from code needs an \"identifier\"");
            }
            scene.segues.push_back(std::move(segue));
        }
    }
    scene.root = optionalString(json, "root", location);
    scene.navigationBar = pairs(json, "navigationBar", location);
    return scene;
}

// Collects in pre-order, each parent before its subviews. The pointers point into the view tree
// and stay valid while it is unchanged.
void collectSegues(const ViewDescription& view, std::vector<const SegueDescription*>& segues)
{
    if (view.segue) {
        segues.push_back(&*view.segue);
    }
    for (const auto& subview : view.subviews) {
        collectSegues(subview, segues);
    }
}

InterfaceDescription parseDocument(const Json& json, const std::string& file)
{
    requireObject(json, "", "the description");
    InterfaceDescription description;
    description.file = file;
    if (json.contains("scenes")) {
        description.kind = InterfaceDescription::Kind::storyboard;
        checkKeys(json, {"initialScene", "scenes"}, "");
        description.initialScene = requireString(json, "initialScene", "");
        // Cannot be null here: the key exists, and a value that is not a list has already failed.
        const Json* scenes = optionalArray(json, "scenes", "");
        std::set<std::string> names;
        for (std::size_t i = 0; i < scenes->size(); ++i) {
            auto scene = parseScene((*scenes)[i], i);
            // A repeated scene name fails at its second occurrence, naming that scene's location.
            if (!names.insert(scene.name).second) {
                fail(scene.location, "a second scene has this name");
            }
            description.scenes.push_back(std::move(scene));
        }
        if (names.count(description.initialScene) == 0) {
            fail("", "the initial scene \"" + description.initialScene + "\" is not among the scenes");
        }
        // These checks wait until every scene is parsed, so a segue or root may name a scene that
        // comes later in the list.
        for (const auto& scene : description.scenes) {
            std::vector<const SegueDescription*> segues;
            for (const auto& segue : scene.segues) {
                segues.push_back(&segue);
            }
            if (scene.view) {
                collectSegues(*scene.view, segues);
            }
            std::set<std::string> identifiers;
            // Identifiers must be unique within one scene, counting both its scene segues and the
            // segues on its controls. The same identifier may appear again in another scene.
            for (const auto* segue : segues) {
                if (segue->kind != SegueKind::close && names.count(segue->destination) == 0) {
                    fail(segue->location, "unknown destination scene \"" + segue->destination + "\"");
                }
                if (segue->identifier && !identifiers.insert(*segue->identifier).second) {
                    fail(segue->location, "a second segue of " + scene.location + " has the identifier \"" +
                                              *segue->identifier + "\"");
                }
            }
            if (!scene.root.empty() && names.count(scene.root) == 0) {
                fail(scene.location, "unknown root scene \"" + scene.root + "\"");
            }
        }
    } else if (json.contains("view")) {
        description.kind = InterfaceDescription::Kind::nib;
        checkKeys(json, {"owner", "view"}, "");
        description.owner = requireString(json, "owner", "");
        // "view" is present because contains was checked above.
        description.view = parseView(json["view"], "", false);
        if (!description.view->outlet.empty()) {
            fail(description.view->location, "the root view is the owner's view and takes no outlet");
        }
    } else {
        // A document with both keys is treated as a storyboard and then fails on the unknown
        // "view" key.
        fail("", "a description has either \"scenes\" (with \"initialScene\") or \"owner\" and \"view\"");
    }
    return description;
}

} // namespace

Result<InterfaceDescription> InterfaceDescription::fromJson(const Json& json, const std::string& file)
{
    try {
        return parseDocument(json, file);
    } catch (const ShapeError& error) {
        return Result<InterfaceDescription>::failure(file + ": " + error.what());
    }
}

Result<InterfaceDescription> InterfaceDescription::parse(std::string_view text, const std::string& file)
{
    Json json;
    try {
        // A syntax error becomes a failed Result that carries the JSON library's message.
        json = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        return Result<InterfaceDescription>::failure(file + ": not valid JSON (" + error.what() + ")");
    }
    return fromJson(json, file);
}

const SceneDescription* InterfaceDescription::scene(const std::string& name) const
{
    // Linear search that returns the first match, or null when no scene has the name; names are
    // unique after parsing.
    for (const auto& scene : scenes) {
        if (scene.name == name) {
            return &scene;
        }
    }
    return nullptr;
}

} // namespace ui
