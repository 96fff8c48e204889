/*
 * Decodes JSON values from interface descriptions into the types setters take. Shapes are checked
 * strictly with no coercion: "5" is not a number and 1 is not true. Each failure goes through
 * expected, giving "expected X, got Y", where Y is the value shortened by describeJson. Narrower
 * types build on wider ones: float on double, int on long. The geometry types build on numbers<N>,
 * which checks both length and finiteness.
 */
#include "platform/ui/PropertyDecoder.h"

#include <array>
#include <cmath>
#include <limits>

namespace ui {

using foundation::Result;

// dump gives the compact form. Anything over 60 characters keeps its first 60 and gains "...", so
// a 100-character dump becomes 63 characters.
std::string describeJson(const Json& value)
{
    std::string text = value.dump();
    constexpr std::size_t limit = 60;
    if (text.size() > limit) {
        text = text.substr(0, limit) + "...";
    }
    return text;
}

namespace {

template <typename T> Result<T> expected(const char* what, const Json& value)
{
    return Result<T>::failure(std::string("expected ") + what + ", got " + describeJson(value));
}

// A fixed number of finite numbers, as the geometry types are written.
template <std::size_t N> Result<std::array<double, N>> numbers(const Json& value, const char* what)
{
    // The length must match exactly, so [0, 0, 10] fails as a rectangle and [1, 2, 3] fails as a
    // point.
    if (!value.is_array() || value.size() != N) {
        return expected<std::array<double, N>>(what, value);
    }
    std::array<double, N> result{};
    for (std::size_t i = 0; i < N; ++i) {
        // Integers count as numbers here. A failure reports the whole array, not the element that
        // failed.
        if (!value[i].is_number() || !std::isfinite(value[i].get<double>())) {
            return expected<std::array<double, N>>(what, value);
        }
        result[i] = value[i].get<double>();
    }
    return result;
}

// Accepts either case of the letters a–f and returns -1 for anything else, which callers treat as
// failure.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

Result<double> PropertyDecoder<double>::decode(const Json& value, const PropertyContext&)
{
    // Integers and floats both pass, so 3 and 3.5 are both accepted.
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        return expected<double>("a number", value);
    }
    return value.get<double>();
}

Result<float> PropertyDecoder<float>::decode(const Json& value, const PropertyContext& context)
{
    auto number = PropertyDecoder<double>::decode(value, context);
    if (!number) {
        return number.error();
    }
    return static_cast<float>(*number);
}

Result<long> PropertyDecoder<long>::decode(const Json& value, const PropertyContext&)
{
    // Only values stored as integers pass: 2.0 is a float in JSON and is rejected.
    if (!value.is_number_integer()) {
        return expected<long>("a whole number", value);
    }
    return value.get<long>();
}

Result<int> PropertyDecoder<int>::decode(const Json& value, const PropertyContext& context)
{
    auto number = PropertyDecoder<long>::decode(value, context);
    if (!number) {
        return number.error();
    }
    // Where long is wider than int, a value such as 3000000000 passes the long decoder but fails
    // here.
    if (*number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) {
        return expected<int>("a whole number in range", value);
    }
    return static_cast<int>(*number);
}

Result<bool> PropertyDecoder<bool>::decode(const Json& value, const PropertyContext&)
{
    // Only JSON true and false pass; 0, 1 and "true" are rejected.
    if (!value.is_boolean()) {
        return expected<bool>("true or false", value);
    }
    return value.get<bool>();
}

Result<std::string> PropertyDecoder<std::string>::decode(const Json& value, const PropertyContext&)
{
    if (!value.is_string()) {
        return expected<std::string>("a text", value);
    }
    return value.get<std::string>();
}

Result<graphics::Color> PropertyDecoder<graphics::Color>::decode(const Json& value, const PropertyContext&)
{
    using graphics::Color;
    static const std::vector<std::pair<std::string, Color>> named = {
        {"white", Color::whiteColor()},         {"black", Color::blackColor()},
        {"clear", Color::clearColor()},         {"darkGray", Color::darkGrayColor()},
        {"lightGray", Color::lightGrayColor()}, {"gray", Color::grayColor()},
    };
    const char* what =
        "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or white, black, clear, darkGray, lightGray, gray)";
    if (!value.is_string()) {
        return expected<Color>(what, value);
    }
    const auto text = value.get<std::string>();
    // Names are checked before the hex forms, and the match is case-sensitive, so "White" fails.
    for (const auto& [name, color] : named) {
        if (name == text) {
            return color;
        }
    }
    if (text.size() != 7 && text.size() != 9) {
        return expected<Color>(what, value);
    }
    if (text[0] != '#') {
        return expected<Color>(what, value);
    }
    // Alpha starts at 1, so a seven-character "#RRGGBB" comes out opaque.
    std::array<double, 4> components{0, 0, 0, 1};
    // The loop reads one hex pair per component: three pairs for 7 characters, four for 9. For
    // "#FF8000" that gives 255/255 = 1.0, 128/255 ≈ 0.502 and 0.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int high = hexDigit(text[1 + i * 2]);
        const int low = hexDigit(text[2 + i * 2]);
        if (high < 0 || low < 0) {
            return expected<Color>(what, value);
        }
        components[i] = (high * 16 + low) / 255.0;
    }
    return Color::rgb(components[0], components[1], components[2], components[3]);
}

Result<graphics::Rect> PropertyDecoder<graphics::Rect>::decode(const Json& value, const PropertyContext&)
{
    auto n = numbers<4>(value, "a rectangle [x, y, width, height]");
    if (!n) {
        return n.error();
    }
    // x and y may be negative, but width and height may not. [-10, 0, 5, 5] passes and [0, 0, -5,
    // 5] fails.
    if ((*n)[2] < 0 || (*n)[3] < 0) {
        return expected<graphics::Rect>("a rectangle with a width and height of 0 or more", value);
    }
    return graphics::Rect((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
}

Result<graphics::Size> PropertyDecoder<graphics::Size>::decode(const Json& value, const PropertyContext&)
{
    auto n = numbers<2>(value, "a size [width, height]");
    if (!n) {
        return n.error();
    }
    // Unlike Rect, negative components are not rejected here.
    return graphics::Size{(*n)[0], (*n)[1]};
}

Result<graphics::Point> PropertyDecoder<graphics::Point>::decode(const Json& value, const PropertyContext&)
{
    auto n = numbers<2>(value, "a point [x, y]");
    if (!n) {
        return n.error();
    }
    return graphics::Point{(*n)[0], (*n)[1]};
}

Result<graphics::EdgeInsets> PropertyDecoder<graphics::EdgeInsets>::decode(const Json& value,
                                                                           const PropertyContext&)
{
    auto n = numbers<4>(value, "insets [top, left, bottom, right]");
    if (!n) {
        return n.error();
    }
    // The order is top, left, bottom, right, matching the header, not the order of Rect.
    return graphics::EdgeInsets{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}

Result<graphics::ImagePtr> PropertyDecoder<graphics::ImagePtr>::decode(const Json& value,
                                                                       const PropertyContext& context)
{
    if (!value.is_string()) {
        return expected<graphics::ImagePtr>("the name of an image", value);
    }
    const auto name = value.get<std::string>();
    // "" gives the empty image without needing imageNamed, so it works even where no image lookup
    // is set up.
    if (name.empty()) {
        return graphics::Image::empty();
    }
    if (!context.imageNamed) {
        return Result<graphics::ImagePtr>::failure("no images can be looked up here (image \"" + name +
                                                   "\")");
    }
    // The lookup's own result is returned as is, whether it succeeded or failed.
    return context.imageNamed(name);
}

Result<graphics::Font> PropertyDecoder<graphics::Font>::decode(const Json& value, const PropertyContext&)
{
    const char* what = "a font {\"name\": ..., \"size\": ...} with a size above 0";
    // Exactly two keys are allowed, so any extra key such as "weight" fails. An empty name also
    // fails.
    if (!value.is_object() || value.size() != 2 || !value.contains("name") || !value.contains("size") ||
        !value["name"].is_string() || value["name"].get<std::string>().empty() ||
        !value["size"].is_number()) {
        return expected<graphics::Font>(what, value);
    }
    const auto name = value["name"].get<std::string>();
    const double size = value["size"].get<double>();
    // Zero, negative and non-finite sizes are rejected with the same message.
    if (!std::isfinite(size) || size <= 0) {
        return expected<graphics::Font>(what, value);
    }
    if (name == "system") {
        return graphics::Font::systemFont(size);
    }
    if (name == "boldSystem") {
        return graphics::Font::boldSystemFont(size);
    }
    // Any other name goes to the Font constructor unchanged.
    return graphics::Font(name, size);
}

} // namespace ui
