#include "platform/foundation/URL.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <curl/curl.h>
#include <memory>

namespace foundation {

namespace {

struct HandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using Handle = std::unique_ptr<CURLU, HandleDeleter>;

// libcurl allocates the text; it is copied and freed here. A part that is absent gives none.
std::optional<std::string> part(CURLU* handle, CURLUPart which)
{
    char* value = nullptr;
    if (curl_url_get(handle, which, &value, 0) != CURLUE_OK || !value) {
        return std::nullopt;
    }
    std::string text(value);
    curl_free(value);
    return text;
}

// libcurl takes any run of characters before "://" as a scheme; RFC 3986 wants a letter first.
bool isValidScheme(std::string_view scheme)
{
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front()))) {
        return false;
    }
    return std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

bool needsHost(std::string_view scheme)
{
    // Callers pass the scheme already lowercased, so "HTTP" matches too.
    constexpr std::array<std::string_view, 5> schemes = {"http", "https", "ftp", "ws", "wss"};
    return std::find(schemes.begin(), schemes.end(), scheme) != schemes.end();
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

Handle parse(const std::string& text)
{
    Handle handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(),
                                CURLU_NON_SUPPORT_SCHEME | CURLU_NO_AUTHORITY) != CURLUE_OK) {
        return nullptr;
    }
    return handle;
}

} // namespace

std::optional<URL> URL::create(std::string_view text)
{
    const std::string input(text);
    // libcurl reads C strings: text after a NUL would be silently dropped.
    if (input.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const auto colon = input.find(':');
    if (colon == std::string::npos || !isValidScheme(std::string_view(input).substr(0, colon))) {
        return std::nullopt;
    }

    URL url;
    url.text_ = input;
    // compare takes at most three characters from the colon, so a colon at the very end just fails
    // the test.
    if (input.compare(colon, 3, "://") == 0) {
        Handle handle = parse(input);
        if (!handle) {
            return std::nullopt;
        }
        url.scheme_ = lowercase(part(handle.get(), CURLUPART_SCHEME).value_or(""));
        url.host_ = part(handle.get(), CURLUPART_HOST).value_or("");
        url.path_ = part(handle.get(), CURLUPART_PATH).value_or("/");
        if (url.host_.empty() && needsHost(url.scheme_)) {
            return std::nullopt;
        }
        return url;
    }

    // libcurl reads only hierarchical URLs. An opaque one is checked as the path of a stand-in
    // hierarchical URL, so the same character rules apply to it.
    const std::string scheme = input.substr(0, colon);
    const std::string rest = input.substr(colon + 1);
    // "mailto:" with nothing after it is refused. "http:foo" is refused because http needs a host
    // that an opaque URL cannot have.
    if (rest.empty() || needsHost(lowercase(scheme))) {
        return std::nullopt;
    }
    Handle handle = parse(scheme + "://localhost/" + rest);
    if (!handle) {
        return std::nullopt;
    }
    auto path = part(handle.get(), CURLUPART_PATH);
    if (!path || path->empty() || path->front() != '/') {
        return std::nullopt;
    }
    url.scheme_ = lowercase(scheme);
    url.path_ = path->substr(1);
    return url;
}

} // namespace foundation
