#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/InterfaceDescription.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace ui {

class Storyboard;
class ViewTemplate;

/*
 * Reads interface descriptions from the resources folder ("<name>.json") and checks every name in
 * them against the class registry: classes, properties (whose values are decoded here, images
 * included), outlets with their types (every outlet of the owner connected to one view), actions,
 * control events, connections, segue triggers and prototypes. Any fault fails the whole load with the file
 * and the name; a description that loads can always be instantiated. Loaded descriptions are kept, so each
 * file is read once.
 */
class InterfaceLoader {
public:
    InterfaceLoader(std::shared_ptr<const ClassRegistry> registry, std::filesystem::path resourcesDirectory);

    // The loader that screens made with a nib name use. Replaceable; when none is set, the first use
    // makes one over the shared class registry and the main bundle's resources folder.
    static std::shared_ptr<InterfaceLoader> current();
    static std::shared_ptr<InterfaceLoader> setCurrent(std::shared_ptr<InterfaceLoader> loader);

    const std::filesystem::path& resourcesDirectory() const { return resourcesDirectory_; }
    const std::shared_ptr<const ClassRegistry>& registry() const { return registry_; }

    foundation::Result<std::shared_ptr<const Storyboard>> storyboard(const std::string& name);
    foundation::Result<std::shared_ptr<const ViewTemplate>> nib(const std::string& name);

    // From text, for descriptions that are not files; `file` names them in messages.
    foundation::Result<std::shared_ptr<const Storyboard>> storyboardFromText(std::string_view text,
                                                                             const std::string& file);
    foundation::Result<std::shared_ptr<const ViewTemplate>> nibFromText(std::string_view text,
                                                                        const std::string& file);

    // An image shipped with the application, by file name; kept once loaded.
    foundation::Result<graphics::ImagePtr> imageNamed(const std::string& name);

private:
    foundation::Result<InterfaceDescription> read(const std::string& name);
    foundation::Result<std::shared_ptr<const Storyboard>>
    bindStoryboard(const InterfaceDescription& description);
    foundation::Result<std::shared_ptr<const ViewTemplate>> bindNib(const InterfaceDescription& description);

    std::shared_ptr<const ClassRegistry> registry_;
    std::filesystem::path resourcesDirectory_;
    std::map<std::string, std::shared_ptr<const Storyboard>> storyboards_;
    std::map<std::string, std::shared_ptr<const ViewTemplate>> nibs_;
    std::map<std::string, graphics::ImagePtr> images_;
};

} // namespace ui
