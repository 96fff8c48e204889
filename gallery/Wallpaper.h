#pragma once

#include "platform/backend/File.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace backend {
class Object;
}
namespace graphics {
class Image;
}

// One gallery entry: what the app takes from a backend "Data" object plus the state of its image.
// Entries are shared (std::shared_ptr) by the gallery's lists and its cells, never copied, so a change
// made through one holder is seen by all.
class Wallpaper {
public:
    explicit Wallpaper(std::shared_ptr<const graphics::Image> image);
    Wallpaper(const Wallpaper&) = delete;
    Wallpaper& operator=(const Wallpaper&) = delete;

    // Fills the entry from a "Data" object. A key that is missing or holds a value of another kind
    // leaves its field as it was; "adLink" is read only when "isAd" holds a Boolean.
    void update(const backend::Object& object);

    std::shared_ptr<const graphics::Image> image;
    std::optional<backend::File> imageData;
    std::string serverObjectID;
    std::optional<std::int64_t> number;
    // Never absent once made, so plain flags (an optional<bool> would test presence in an `if`).
    bool loaded = false;
    bool isAd = false;
    std::optional<std::string> adLink;
};
