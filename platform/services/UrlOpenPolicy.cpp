/*
 * Turns a URL the application asks to open into either a refusal with a reason or a two-element
 * opener command line. decide checks in a fixed order: empty text, a leading '-', then blanks or
 * control bytes, then the scheme, and only then the per-scheme rules, so the reason names the
 * first rule the URL broke. refuse leaves the kind at its default of refused; accept fills in the
 * kind and the argv.
 */
#include "platform/services/UrlOpenPolicy.h"

#include <cctype>

namespace services {

namespace {

UrlOpenDecision refuse(std::string reason)
{
    UrlOpenDecision decision;
    decision.reason = std::move(reason);
    return decision;
}

UrlOpenDecision accept(UrlOpenDecision::Kind kind, const std::string& opener, std::string target)
{
    UrlOpenDecision decision;
    decision.kind = kind;
    decision.argv = {opener, std::move(target)};
    return decision;
}

// Flags every byte from 0x00 through 0x20 (control characters and the space) and 0x7f. The cast to
// unsigned char keeps bytes of 0x80 and above, such as UTF-8 text, from turning negative and
// counting as unsafe.
bool hasUnsafeCharacter(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string UrlOpenPolicy::scheme(std::string_view url)
{
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return {};
    }
    std::string result;
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        const bool valid =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!valid) {
            return {};
        }
        result.push_back(static_cast<char>(std::tolower(c)));
    }
    return result;
}

UrlOpenDecision UrlOpenPolicy::decide(std::string_view url, const std::filesystem::path& photoFolder,
                                      const std::string& opener)
{
    if (url.empty()) {
        return refuse("empty URL");
    }
    if (url.front() == '-') {
        return refuse("URL starts with '-': " + std::string(url));
    }
    if (hasUnsafeCharacter(url)) {
        return refuse("URL contains blanks or control characters");
    }
    const std::string name = scheme(url);
    if (name.empty()) {
        return refuse("URL has no scheme: " + std::string(url));
    }
    const std::string_view rest = url.substr(name.size() + 1);
    if (name == "http" || name == "https") {
        if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/') {
            return refuse("web URL without a host: " + std::string(url));
        }
        return accept(UrlOpenDecision::Kind::web, opener, std::string(url));
    }
    if (name == "mailto") {
        if (rest.empty()) {
            return refuse("mailto URL without an address");
        }
        return accept(UrlOpenDecision::Kind::mail, opener, std::string(url));
    }
    if (name == "photos-redirect") {
        // An absolute path cannot be mistaken for an option by the opener.
        std::error_code error;
        auto folder = std::filesystem::absolute(photoFolder, error);
        if (error || photoFolder.empty()) {
            return refuse("no photo folder to open");
        }
        return accept(UrlOpenDecision::Kind::photoLibrary, opener, folder.string());
    }
    return refuse("scheme not opened by this platform: " + name);
}

} // namespace services
