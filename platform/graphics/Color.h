/*
 * Defines a plain RGBA colour value with straight alpha. It offers constructors for grays and hex
 * values, fixed named colours and an alpha variant.
 */
#pragma once

#include <cstdint>
#include <string>

namespace graphics {

// A colour in device RGB with alpha, each component 0...1 (not premultiplied).
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    static constexpr Color rgb(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
    static constexpr Color white(double w, double a = 1.0) { return {w, w, w, a}; }
    static Color fromHex(std::uint32_t rgb, double alpha = 1.0);

    static constexpr Color whiteColor() { return {1, 1, 1, 1}; }
    static constexpr Color blackColor() { return {0, 0, 0, 1}; }
    static constexpr Color clearColor() { return {0, 0, 0, 0}; }
    // Thirds of full intensity in every colour channel: about 0.333 here and 0.667 below.
    static constexpr Color darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static constexpr Color lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static constexpr Color grayColor() { return {0.5, 0.5, 0.5, 1}; }

    constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }
    // Only alpha decides: any colour with alpha 0 or below counts as clear.
    bool isClear() const { return alpha <= 0; }
    std::string description() const;

    // Compares all four doubles exactly, with no tolerance.
    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace graphics
