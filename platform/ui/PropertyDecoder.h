#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

using Json = nlohmann::ordered_json;

// What decoding a property value may need besides the value: the file being read (for messages) and
// the application's named images.
struct PropertyContext {
    std::string file;
    std::function<foundation::Result<graphics::ImagePtr>(const std::string& name)> imageNamed;
};

// Short text of a JSON value for error messages.
std::string describeJson(const Json& value);

// Turns a JSON value of an interface description into the value a setter takes. The error text says
// what was expected and what was found; the loader adds the file, the view and the property name.
template <typename V> struct PropertyDecoder;

template <> struct PropertyDecoder<double> {
    static foundation::Result<double> decode(const Json& value, const PropertyContext& context);
};
template <> struct PropertyDecoder<float> {
    static foundation::Result<float> decode(const Json& value, const PropertyContext& context);
};
template <> struct PropertyDecoder<int> {
    static foundation::Result<int> decode(const Json& value, const PropertyContext& context);
};
template <> struct PropertyDecoder<long> {
    static foundation::Result<long> decode(const Json& value, const PropertyContext& context);
};
template <> struct PropertyDecoder<bool> {
    static foundation::Result<bool> decode(const Json& value, const PropertyContext& context);
};
template <> struct PropertyDecoder<std::string> {
    static foundation::Result<std::string> decode(const Json& value, const PropertyContext& context);
};
// "#RRGGBB", "#RRGGBBAA" or a name: white, black, clear, darkGray, lightGray, gray.
template <> struct PropertyDecoder<graphics::Color> {
    static foundation::Result<graphics::Color> decode(const Json& value, const PropertyContext& context);
};
// [x, y, width, height]
template <> struct PropertyDecoder<graphics::Rect> {
    static foundation::Result<graphics::Rect> decode(const Json& value, const PropertyContext& context);
};
// [width, height]
template <> struct PropertyDecoder<graphics::Size> {
    static foundation::Result<graphics::Size> decode(const Json& value, const PropertyContext& context);
};
// [x, y]
template <> struct PropertyDecoder<graphics::Point> {
    static foundation::Result<graphics::Point> decode(const Json& value, const PropertyContext& context);
};
// [top, left, bottom, right]
template <> struct PropertyDecoder<graphics::EdgeInsets> {
    static foundation::Result<graphics::EdgeInsets> decode(const Json& value, const PropertyContext& context);
};
// The name of an image shipped with the application; "" is the empty image.
template <> struct PropertyDecoder<graphics::ImagePtr> {
    static foundation::Result<graphics::ImagePtr> decode(const Json& value, const PropertyContext& context);
};
// {"name": "Avenir-Medium", "size": 17}; the names "system" and "boldSystem" are the system fonts.
template <> struct PropertyDecoder<graphics::Font> {
    static foundation::Result<graphics::Font> decode(const Json& value, const PropertyContext& context);
};

// null is "no value".
template <typename V> struct PropertyDecoder<std::optional<V>> {
    static foundation::Result<std::optional<V>> decode(const Json& value, const PropertyContext& context)
    {
        if (value.is_null()) {
            return std::optional<V>{};
        }
        auto decoded = PropertyDecoder<V>::decode(value, context);
        if (!decoded) {
            return decoded.error();
        }
        return std::optional<V>(std::move(*decoded));
    }
};

// Enumerations are written by name; the table lists every accepted name.
template <typename E>
foundation::Result<E> decodeEnumeration(const Json& value,
                                        const std::vector<std::pair<std::string, E>>& names)
{
    if (value.is_string()) {
        for (const auto& [name, enumerator] : names) {
            if (name == value.get<std::string>()) {
                return enumerator;
            }
        }
    }
    std::string expected;
    for (const auto& entry : names) {
        expected += (expected.empty() ? "" : ", ") + entry.first;
    }
    return foundation::Result<E>::failure("expected one of " + expected + ", got " + describeJson(value));
}

} // namespace ui
