#pragma once

#include "platform/foundation/UserDefaults.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Application.h"
#include "platform/ui/InterfaceLoader.h"

#include <filesystem>
#include <memory>

namespace screentest {

/*
 * The process-wide stand-ins a screen test runs under: the application's classes registered, a fresh
 * interface loader on the built resources, user defaults in `defaultsFile`, the given photo album and
 * URL opener, a new shared application whose delegate holds the test's window (`showBannersOn`), and an
 * empty banner queue.
 *
 * When it goes, background work and animations are finished first, then everything is put back.
 * Declare it after the test's virtual main queue, so that queue outlives it.
 */
class ScreenStandIns {
public:
    ScreenStandIns(const std::filesystem::path& defaultsFile, std::shared_ptr<services::PhotoAlbum> album,
                   std::shared_ptr<services::UrlOpener> opener);
    ~ScreenStandIns();
    ScreenStandIns(const ScreenStandIns&) = delete;
    ScreenStandIns& operator=(const ScreenStandIns&) = delete;

    // Banners that name no screen are drawn over this window, as over the application's own.
    void showBannersOn(std::shared_ptr<ui::Window> window);

    std::shared_ptr<ui::InterfaceLoader> loader;
    std::shared_ptr<foundation::UserDefaults> defaults;

private:
    std::shared_ptr<ui::InterfaceLoader> previousLoader_;
    std::shared_ptr<foundation::UserDefaults> previousDefaults_;
    std::shared_ptr<services::PhotoAlbum> previousAlbum_;
    std::shared_ptr<services::UrlOpener> previousOpener_;
    std::shared_ptr<ui::Application> previousApplication_;
};

} // namespace screentest
