#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// What the desktop may do with a URL the application asks to open.
struct UrlOpenDecision {
    enum class Kind { web, mail, photoLibrary, refused };
    Kind kind = Kind::refused;
    // The opener's command line when accepted: exactly [opener, target], the target being the URL or,
    // for the photo library, the folder. Empty when refused.
    std::vector<std::string> argv;
    std::string reason; // why a URL was refused, for logs and tests

    bool accepted() const { return kind != Kind::refused; }
};

/*
 * The scheme policy: http, https and mailto go to the desktop opener as they are; "photos-redirect:"
 * opens the photo-library folder; every other scheme (file, javascript, custom app schemes) is refused.
 * A URL text that the opener could take for something else is refused too: one starting with '-'
 * (an option to the opener), one with blanks or control characters (never part of a valid URL).
 */
class UrlOpenPolicy {
public:
    static UrlOpenDecision decide(std::string_view url, const std::filesystem::path& photoFolder,
                                  const std::string& opener);

    // The URL's scheme in lower case, or empty when the text does not start with a valid scheme.
    static std::string scheme(std::string_view url);
};

} // namespace services
