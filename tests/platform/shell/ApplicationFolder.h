#pragma once

#include "tests/support/TestSupport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace foundation {
class Bundle;
}

namespace ui {
class ClassRegistry;
class InterfaceLoader;
} // namespace ui

namespace shelltest {

/*
 * An application of a test's own for a front end to open: a temporary folder made the main bundle, whose
 * Info.json names `mainStoryboard` (the test writes that file), read by an interface loader that knows
 * the platform's classes and those `addClasses` registers. The bundle and loader that were current come
 * back when it goes.
 */
class ApplicationFolder {
public:
    ApplicationFolder(const std::string& mainStoryboard,
                      const std::function<void(ui::ClassRegistry&)>& addClasses);
    ~ApplicationFolder();
    ApplicationFolder(const ApplicationFolder&) = delete;
    ApplicationFolder& operator=(const ApplicationFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }
    // A file in the folder; failing to write it fails the test.
    void write(const std::string& name, std::string_view text) const;

private:
    testsupport::TemporaryDirectory folder_;
    std::shared_ptr<ui::InterfaceLoader> previousLoader_;
    std::shared_ptr<foundation::Bundle> previousBundle_;
};

} // namespace shelltest
