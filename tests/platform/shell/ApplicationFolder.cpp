/*
 * Sets up and tears down the test application folder. The constructor installs a new interface
 * loader and a new main bundle, both rooted at the temporary folder, and writes Info.json naming
 * the main storyboard. The destructor reinstalls the bundle and loader saved at construction.
 */
#include "tests/platform/shell/ApplicationFolder.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/File.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/PlatformClasses.h"

#include <gtest/gtest.h>

namespace shelltest {

ApplicationFolder::ApplicationFolder(const std::string& mainStoryboard,
                                     const std::function<void(ui::ClassRegistry&)>& addClasses)
{
    auto registry = std::make_shared<ui::ClassRegistry>();
    // The registry receives the platform's classes first and then the test's own, and the loader
    // built on it reads interface files from the folder.
    ui::registerPlatformClasses(*registry);
    addClasses(*registry);
    // Both setters return what was current, which the destructor needs to restore.
    previousLoader_ =
        ui::InterfaceLoader::setCurrent(std::make_shared<ui::InterfaceLoader>(registry, folder_.path()));
    previousBundle_ = foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(folder_.path()));
    write("Info.json", R"({ "UIMainStoryboardFile": ")" + mainStoryboard + R"(" })");
}

ApplicationFolder::~ApplicationFolder()
{
    // Restored in the reverse order of installation.
    foundation::Bundle::setMain(previousBundle_);
    ui::InterfaceLoader::setCurrent(previousLoader_);
}

void ApplicationFolder::write(const std::string& name, std::string_view text) const
{
    // A failed write fails the running test without stopping it, naming the file.
    EXPECT_TRUE(foundation::File::writeAtomically(folder_ / name, text)) << "cannot write " << name;
}

} // namespace shelltest
