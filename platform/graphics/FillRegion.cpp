#include "platform/graphics/FillRegion.h"

#include <algorithm>
#include <cmath>

namespace graphics {

FillRegion FillRegion::of(PixelSize source, PixelSize view, Fitting fitting)
{
    if (view.width <= 0 || view.height <= 0 || source.width <= 0 || source.height <= 0) {
        return {0, 0, source.width, source.height, source};
    }
    if (fitting == Fitting::aspectFit) {
        const double fit =
            std::min({double(view.width) / source.width, double(view.height) / source.height, 1.0});
        const auto shown = [fit](int side) { return std::max(1, int(std::lround(side * fit))); };
        return {0, 0, source.width, source.height, PixelSize{shown(source.width), shown(source.height)}};
    }
    const double cover = std::max(double(view.width) / source.width, double(view.height) / source.height);
    // Cut evenly from both ends, keeping every pixel that is partly seen: the part keeps the picture's
    // centre, and its cut side is no shorter than the view needs, so aspect fill scales it exactly as
    // the whole picture and every shown pixel lands where it did.
    const int x = std::max(0, int(std::floor((source.width - view.width / cover) / 2)));
    const int y = std::max(0, int(std::floor((source.height - view.height / cover) / 2)));
    const int width = source.width - 2 * x;
    const int height = source.height - 2 * y;
    const auto shown = [cover](int side) {
        return std::max(1, int(std::lround(side * std::min(cover, 1.0))));
    };
    return {x, y, width, height, PixelSize{std::min(width, shown(width)), std::min(height, shown(height))}};
}

} // namespace graphics
