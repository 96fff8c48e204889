#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// An absolute URL. Parsing is libcurl's (curl_url); text that is not an absolute URL gives none.
// Hierarchical URLs ("https://host/path", "photos-redirect://") and opaque ones ("mailto:a@b.example")
// are both accepted; http(s) and ftp need a host. string() is the text as given.
class URL {
public:
    static std::optional<URL> create(std::string_view text);

    const std::string& string() const { return text_; }
    const std::string& scheme() const { return scheme_; }
    // Empty for an opaque URL and for one with an empty authority ("photos-redirect://").
    const std::string& host() const { return host_; }
    // "/" at least for a hierarchical URL; for an opaque one, the part after the scheme up to '?' or '#'.
    const std::string& path() const { return path_; }

    bool operator==(const URL& other) const { return text_ == other.text_; }

private:
    URL() = default;
    std::string text_;
    std::string scheme_;
    std::string host_;
    std::string path_;
};

} // namespace foundation
