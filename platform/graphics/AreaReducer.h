#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/FillRegion.h"

#include <cstdint>
#include <vector>

namespace graphics {

/*
 * Shrinks premultiplied pixels by area averaging: every target pixel is the mean of the source area it
 * covers, partly covered source pixels counting by the part covered. It takes the source a row at a
 * time, so a decoder can stream a picture through it without holding the picture.
 *
 * Positions are kept as exact integers: source column i spans [i * targetWidth, (i + 1) * targetWidth)
 * and target column x spans [x * sourceWidth, (x + 1) * sourceWidth), and the same for rows, so no
 * rounding drifts over a long row.
 */
class AreaReducer {
public:
    // `target` is no larger than `source` either way; it is complete once `source.height` rows came.
    AreaReducer(PixelSize source, Bitmap& target);

    void addRow(const std::uint32_t* pixels);

private:
    void finishTargetRow();

    PixelSize source_;
    Bitmap& target_;
    // Per target column, its source columns: the first one and where its weights start in `weights_`.
    std::vector<int> firstColumn_;
    std::vector<int> weightsStart_;
    std::vector<float> weights_;
    std::vector<float> rowSums_;
    std::vector<float> accumulated_;
    int sourceRow_ = 0;
    int targetRow_ = 0;
};

// The part `from` of `bitmap` reduced to `target` (which is no larger than the part).
void reduceInto(const Bitmap& bitmap, int x, int y, PixelSize from, Bitmap& target);

} // namespace graphics
