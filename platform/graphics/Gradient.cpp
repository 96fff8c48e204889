/*
 * Builds a gradient's sorted stop list from colours and optional locations, and looks up a colour
 * at any location by linear interpolation between the two stops around it.
 */
#include "platform/graphics/Gradient.h"

#include <algorithm>

namespace graphics {

std::shared_ptr<const Gradient> Gradient::create(std::vector<Color> colors, std::optional<std::vector<double>> locations)
{
    // A location list of another length than the colour list is rejected rather than padded or
    // cut.
    if (colors.empty() || (locations && locations->size() != colors.size())) {
        return nullptr;
    }
    std::vector<Stop> stops;
    stops.reserve(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        double location = 0;
        if (locations) {
            // Given locations are clamped into 0...1 but keep the order in which they were given
            // until the sort below.
            location = std::clamp((*locations)[i], 0.0, 1.0);
        } else if (colors.size() > 1) {
            // Spread evenly: three colours land at 0, 0.5 and 1. A single colour sits at 0.
            location = double(i) / double(colors.size() - 1);
        }
        stops.push_back({location, colors[i]});
    }
    // A stable sort keeps stops that share a location in the order they were given, so a pair at
    // the same location makes a hard edge between the two colours.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.location < b.location; });
    return std::make_shared<const Gradient>(std::move(stops));
}

Color Gradient::colorAt(double t) const
{
    // Any t at or before the first stop, including negative values, gets the first colour.
    if (t <= stops_.front().location) {
        return stops_.front().color;
    }
    for (std::size_t i = 1; i < stops_.size(); ++i) {
        const Stop& right = stops_[i];
        // The loop reaches `right` only when t is at or past left.location, so right.location is
        // greater than left.location and the division never divides by zero. At a location shared
        // by several stops, the later stop's colour applies.
        if (t < right.location) {
            const Stop& left = stops_[i - 1];
            const double f = (t - left.location) / (right.location - left.location);
            auto mix = [f](double a, double b) { return a + (b - a) * f; };
            return {mix(left.color.red, right.color.red), mix(left.color.green, right.color.green),
                    mix(left.color.blue, right.color.blue), mix(left.color.alpha, right.color.alpha)};
        }
    }
    // t at or past the last stop gets the last colour.
    return stops_.back().color;
}

} // namespace graphics
