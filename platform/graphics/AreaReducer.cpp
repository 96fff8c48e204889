/*
 * Shrinks a premultiplied ARGB32 source, fed one row at a time and in order, into the target
 * Bitmap by area averaging. The constructor precomputes each target column's first source column
 * and its coverage weights. addRow filters a source row across into rowSums_, then adds it with a
 * height weight to the one or two target rows it overlaps. finishTargetRow rounds a completed row
 * into the target. reduceInto feeds a sub-rectangle of a bitmap through it.
 */
#include "platform/graphics/AreaReducer.h"

#include <algorithm>
#include <cairo.h>
#include <stdexcept>
#include <string>

namespace graphics {

AreaReducer::AreaReducer(PixelSize source, Bitmap& target) : source_(source), target_(target)
{
    if (target.width() > source.width || target.height() > source.height || target.width() <= 0 ||
        target.height() <= 0) {
        throw std::logic_error("AreaReducer: cannot reduce " + std::to_string(source.width) + " x " +
                               std::to_string(source.height) + " pixels to " +
                               std::to_string(target.width()) + " x " + std::to_string(target.height()));
    }
    // Products such as x * sourceWidth are taken in 64 bits, so every position stays an exact
    // integer.
    const std::int64_t sourceWidth = source.width;
    const std::int64_t targetWidth = target.width();
    for (std::int64_t x = 0; x < targetWidth; ++x) {
        const std::int64_t begin = x * sourceWidth;
        const std::int64_t end = begin + sourceWidth;
        // Worked case, 5 source columns to 2. Target column 0 spans [0, 5) and takes source
        // columns 0, 1 and 2 with weights 0.4, 0.4 and 0.2. Column 1 spans [5, 10), starts at 5 /
        // 2 = 2, and takes 0.2, 0.4 and 0.4. Each column's weights sum to 1.
        const std::int64_t first = begin / targetWidth;
        firstColumn_.push_back(int(first));
        weightsStart_.push_back(int(weights_.size()));
        for (std::int64_t i = first; i * targetWidth < end; ++i) {
            const std::int64_t covered =
                std::min(end, (i + 1) * targetWidth) - std::max(begin, i * targetWidth);
            weights_.push_back(float(double(covered) / double(sourceWidth)));
        }
    }
    // A closing entry, so the tap count of column x is weightsStart_[x + 1] - weightsStart_[x] for
    // the last column too.
    weightsStart_.push_back(int(weights_.size()));
    rowSums_.assign(std::size_t(targetWidth) * 4, 0);
    accumulated_.assign(std::size_t(targetWidth) * 4, 0);
}

void AreaReducer::addRow(const std::uint32_t* pixels)
{
    if (sourceRow_ >= source_.height) {
        throw std::logic_error("AreaReducer: more than " + std::to_string(source_.height) + " rows");
    }
    const int targetWidth = target_.width();
    for (int x = 0; x < targetWidth; ++x) {
        const std::uint32_t* column = pixels + firstColumn_[std::size_t(x)];
        const float* weight = weights_.data() + weightsStart_[std::size_t(x)];
        const int taps = weightsStart_[std::size_t(x) + 1] - weightsStart_[std::size_t(x)];
        // Indexed by byte from the lowest: blue, green, red, alpha, the order in which
        // finishTargetRow packs them.
        float sums[4] = {0, 0, 0, 0};
        for (int t = 0; t < taps; ++t) {
            const std::uint32_t p = column[t];
            const float w = weight[t];
            sums[0] += float(p & 0xff) * w;
            sums[1] += float((p >> 8) & 0xff) * w;
            sums[2] += float((p >> 16) & 0xff) * w;
            sums[3] += float(p >> 24) * w;
        }
        std::copy(sums, sums + 4, rowSums_.begin() + std::ptrdiff_t(x) * 4);
    }

    // This source row spans [row * targetHeight, (row + 1) * targetHeight); target row j spans
    // [j * sourceHeight, (j + 1) * sourceHeight). It may finish one target row and start the next.
    const std::int64_t sourceHeight = source_.height;
    const std::int64_t targetHeight = target_.height();
    // Worked case, 5 source rows to 2. Row 2 spans [4, 6). It adds 0.2 of itself to target row 0,
    // which ends at 5 and is finished, then 0.2 to target row 1.
    std::int64_t position = sourceRow_ * targetHeight;
    const std::int64_t rowEnd = position + targetHeight;
    while (position < rowEnd) {
        const std::int64_t targetEnd = (targetRow_ + 1) * sourceHeight;
        const std::int64_t covered = std::min(rowEnd, targetEnd) - position;
        const float weight = float(double(covered) / double(sourceHeight));
        for (std::size_t i = 0; i < accumulated_.size(); ++i) {
            accumulated_[i] += rowSums_[i] * weight;
        }
        position += covered;
        // Exact integers make this equality hit. After the last source row the position is
        // targetHeight * sourceHeight, the end of the last target row, so that row is finished
        // too.
        if (position == targetEnd) {
            finishTargetRow();
        }
    }
    ++sourceRow_;
}

void AreaReducer::finishTargetRow()
{
    std::uint32_t* row = target_.row(targetRow_);
    for (int x = 0; x < target_.width(); ++x) {
        const float* sums = accumulated_.data() + std::ptrdiff_t(x) * 4;
        // Rounds to nearest and clamps, so float error cannot push a channel outside 0...255.
        auto channel = [](float value) { return std::uint32_t(std::clamp(int(value + 0.5f), 0, 255)); };
        const std::uint32_t alpha = channel(sums[3]);
        // Rounding must not leave a colour above its alpha, which premultiplied pixels never have.
        const std::uint32_t red = std::min(channel(sums[2]), alpha);
        const std::uint32_t green = std::min(channel(sums[1]), alpha);
        const std::uint32_t blue = std::min(channel(sums[0]), alpha);
        row[x] = alpha << 24 | red << 16 | green << 8 | blue;
    }
    // Cleared so that the next target row starts from zero.
    std::fill(accumulated_.begin(), accumulated_.end(), 0.0f);
    if (++targetRow_ == target_.height()) {
        // Cairo is told that its pixels were written behind its back, once the last target row is
        // done.
        cairo_surface_mark_dirty(target_.surface());
    }
}

void reduceInto(const Bitmap& bitmap, int x, int y, PixelSize from, Bitmap& target)
{
    // Pending Cairo drawing must reach the pixel memory before the rows are read directly.
    cairo_surface_flush(bitmap.surface());
    AreaReducer reducer(from, target);
    for (int row = y; row < y + from.height; ++row) {
        reducer.addRow(bitmap.row(row) + x);
    }
}

} // namespace graphics
