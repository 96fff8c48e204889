#pragma once

#include "platform/graphics/InstructionSet.h"

#include <cstdint>

namespace graphics {

/*
 * Colour through mask coverage, one row of premultiplied ARGB32 pixels at a time: each pixel becomes
 * colour × mask alpha / 255, rounded exactly, either over what the row holds (source-over) or in its
 * place. Every instruction set gives the same bits.
 *
 * The instruction set is chosen once, when the rows begin (see InstructionSet.h). On AVX2, rows that
 * are written whole are stored past the caches, which spares reading every line before writing it;
 * the stores are made visible to other readers when the rows end, so the object must be gone before
 * anyone reads the pixels.
 */
class CoverageRows {
public:
    enum class Write {
        over,    // source-over what the row holds
        replace, // every pixel written, what the row held ignored (it may be uninitialised)
    };

    explicit CoverageRows(Write write);
    ~CoverageRows();
    CoverageRows(const CoverageRows&) = delete;
    CoverageRows& operator=(const CoverageRows&) = delete;

    InstructionSet instructionSet() const { return set_; }

    // `colors` holds one colour per pixel, or one for the whole row when `step` is 0.
    void cover(std::uint32_t* out, const std::uint32_t* mask, const std::uint32_t* colors, int step,
               int width) const;

private:
    Write write_;
    InstructionSet set_;
};

} // namespace graphics
