#pragma once

#include "platform/graphics/Color.h"

#include <memory>
#include <optional>
#include <vector>

namespace graphics {

// Bits of the option argument of a linear gradient draw.
enum GradientDrawingOptions : unsigned {
    gradientDrawsBeforeStartLocation = 1,
    gradientDrawsAfterEndLocation = 2,
};

// A gradient in device RGB: colours at locations 0...1. Without a location list the colours are spread
// evenly, the first at 0 and the last at 1.
class Gradient {
public:
    struct Stop {
        double location;
        Color color;
    };

    // Null when there is no colour, or when a location list does not match the colours in length.
    static std::shared_ptr<const Gradient> create(std::vector<Color> colors,
                                                  std::optional<std::vector<double>> locations = std::nullopt);

    const std::vector<Stop>& stops() const { return stops_; }
    // The colour at location t, clamped to the first and last stops.
    Color colorAt(double t) const;

    explicit Gradient(std::vector<Stop> stops) : stops_(std::move(stops)) {}

private:
    std::vector<Stop> stops_; // sorted by location
};

} // namespace graphics
