/*
 * Checks a row writer that blends colours, scaled by mask coverage, into a row of premultiplied
 * pixels, either replacing what the row held or going over it. Each table case runs once per
 * instruction set through EachInstructionSet, which caps the pixel loops to that set or skips it
 * where the CPU lacks it. Each run draws a random mask and random colours, then places the row at
 * a chosen offset past a 32-byte boundary inside a guard-filled buffer, and calls cover. It then
 * compares every row pixel with expectedPixel, and every word outside the row with the guard.
 */
#include "platform/graphics/CoverageRows.h"
#include "tests/platform/graphics/EachInstructionSet.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using graphics::CoverageRows;
using graphicstest::CaseAndInstructionSetName;
using graphicstest::casesOnEachInstructionSet;
using graphicstest::EachInstructionSet;

namespace {

enum class Coverage { random, none, full, patchy };
enum class Colors { onePerRow, onePerPixel };

struct RowCase {
    std::string name;
    int width;
    int misalignment; // pixels past a 32-byte boundary where the row starts
    Colors colors;
    CoverageRows::Write write;
    Coverage coverage;
};

void PrintTo(const RowCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr std::uint32_t guard = 0x5eadbeefu; // around the row, and in it where nothing may be read

std::uint32_t channel(std::uint32_t pixel, int shift)
{
    // Shift 24 picks alpha; shifts 16, 8 and 0 pick the colour channels.
    return (pixel >> shift) & 0xff;
}

// The definition, one channel at a time: colour × coverage / 255, then source-over.
std::uint32_t expectedPixel(std::uint32_t color, std::uint32_t mask, std::uint32_t under,
                            CoverageRows::Write write)
{
    // Each source channel is rounded on its own, and over mode uses that rounded alpha. For
    // example, colour 0x80402010 under mask alpha 128 gives a source alpha of round(128 × 128 /
    // 255) = 64, and an under channel of 200 then adds round(200 × 191 / 255) = 150. In replace
    // mode the under pixel plays no part.
    const double coverage = channel(mask, 24);
    std::uint32_t source[4];
    for (int c = 0; c < 4; ++c) {
        source[c] = std::uint32_t(std::lround(channel(color, 8 * c) * coverage / 255));
    }
    std::uint32_t result = 0;
    for (int c = 0; c < 4; ++c) {
        std::uint32_t value = source[c];
        if (write == CoverageRows::Write::over) {
            value += std::uint32_t(std::lround(channel(under, 8 * c) * (255.0 - source[3]) / 255));
        }
        result |= value << (8 * c);
    }
    return result;
}

// A valid premultiplied pixel: no channel above alpha.
std::uint32_t premultiplied(std::mt19937& random)
{
    const std::uint32_t alpha = random() % 256;
    std::uint32_t pixel = alpha << 24;
    for (int shift : {16, 8, 0}) {
        // Each colour channel is drawn in 0..alpha; a clear pixel draws nothing more and keeps
        // zero channels.
        pixel |= (alpha == 0 ? 0 : random() % (alpha + 1)) << shift;
    }
    return pixel;
}

std::uint32_t maskPixel(std::mt19937& random, Coverage coverage, int x)
{
    // The mask's colour bytes are noise: only its alpha counts.
    const std::uint32_t noise = random() & 0x00ffffffu;
    switch (coverage) {
    case Coverage::none:
        return noise;
    case Coverage::full:
        return 0xff000000u | noise;
    case Coverage::patchy:
        // Whole blocks of 16 without coverage between covered ones, the way text leaves them.
        return (x / 16) % 2 == 1 ? noise : (random() % 256) << 24 | noise;
    case Coverage::random:
        break;
    }
    return (random() % 256) << 24 | noise;
}

class CoverageRowsOnEachInstructionSet : public EachInstructionSet<RowCase> {};

TEST_P(CoverageRowsOnEachInstructionSet, EveryPixelIsExactAndNothingAroundTheRowIsTouched)
{
    const RowCase& c = testCase();
    // The seed depends on the case alone, so every instruction set sees the same mask, colours and
    // under pixels; width 45 at misalignment 5 seeds 5900.
    std::mt19937 random(std::uint32_t(c.width * 131 + c.misalignment));
    std::vector<std::uint32_t> mask(std::size_t(c.width));
    // A one-per-row case keeps a single colour and passes stride 0 to cover.
    std::vector<std::uint32_t> colors(c.colors == Colors::onePerPixel ? std::size_t(c.width) : 1);
    for (int x = 0; x < c.width; ++x) {
        mask[std::size_t(x)] = maskPixel(random, c.coverage, x);
    }
    for (std::uint32_t& color : colors) {
        color = premultiplied(random);
    }
    // A row somewhere inside a larger buffer, starting `misalignment` pixels past a 32-byte boundary.
    std::vector<std::uint32_t> buffer(std::size_t(c.width) + 32, guard);
    // The 32 extra words leave guard on both sides. Start reaches an aligned word in at most 7
    // steps, then moves 8 more words plus a misalignment of at most 7. That puts at least 8 guard
    // words before the row and at least 10 after it.
    std::size_t start = 0;
    while ((reinterpret_cast<std::uintptr_t>(buffer.data() + start) & 31) != 0) {
        ++start;
    }
    start += 8 + std::size_t(c.misalignment);
    std::vector<std::uint32_t> before(std::size_t(c.width));
    for (int x = 0; x < c.width; ++x) {
        // What a replaced row held must not show: leave the guard there.
        if (c.write == CoverageRows::Write::over) {
            buffer[start + std::size_t(x)] = premultiplied(random);
        }
        // In replace mode the row still holds the guard, which expectedPixel ignores, so any of it
        // that reaches the result shows as a wrong pixel.
        before[std::size_t(x)] = buffer[start + std::size_t(x)];
    }

    {
        const CoverageRows rows(c.write);
        // Fails if the writer did not take the set that the fixture capped the loops to.
        ASSERT_EQ(rows.instructionSet(), instructionSet());
        rows.cover(buffer.data() + start, mask.data(), colors.data(), c.colors == Colors::onePerPixel ? 1 : 0,
                   c.width);
    }

    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (i < start || i >= start + std::size_t(c.width)) {
            // The offset is counted from the row start, so it is negative before the row.
            ASSERT_EQ(buffer[i], guard) << "written outside the row, at " << int(i) - int(start);
            continue;
        }
        const std::size_t x = i - start;
        const std::uint32_t color = colors[c.colors == Colors::onePerPixel ? x : 0];
        const std::uint32_t expected = expectedPixel(color, mask[x], before[x], c.write);
        char message[128];
        std::snprintf(message, sizeof message,
                      "pixel %zu: %08x, expected %08x (colour %08x, mask %08x, under %08x)", x, buffer[i],
                      expected, color, mask[x], before[x]);
        ASSERT_EQ(buffer[i], expected) << message;
    }
}

using Write = CoverageRows::Write;

// Widths from 0 to 1170 and misalignments from 0 to 7 mix rows shorter than 16, whole blocks and
// tails; the empty row checks only that nothing around it is touched.
const RowCase rowCases[] = {
    {"one pixel", 1, 0, Colors::onePerPixel, Write::over, Coverage::random},
    {"shorter than a vector, misaligned", 7, 3, Colors::onePerRow, Write::replace, Coverage::random},
    {"one block", 16, 0, Colors::onePerPixel, Write::over, Coverage::random},
    {"blocks and a tail, replaced", 45, 5, Colors::onePerPixel, Write::replace, Coverage::patchy},
    {"blocks and a tail, over", 45, 1, Colors::onePerRow, Write::over, Coverage::patchy},
    {"uncovered row clears what was there", 40, 0, Colors::onePerRow, Write::replace, Coverage::none},
    {"uncovered row keeps what is there", 40, 2, Colors::onePerPixel, Write::over, Coverage::none},
    {"full coverage replaced", 64, 7, Colors::onePerPixel, Write::replace, Coverage::full},
    {"full coverage over", 33, 0, Colors::onePerRow, Write::over, Coverage::full},
    {"long row", 1170, 6, Colors::onePerPixel, Write::replace, Coverage::random},
    {"empty row", 0, 4, Colors::onePerRow, Write::replace, Coverage::random},
};

// Runs are named "<case>_<instruction set>", with every non-alphanumeric character turned into an
// underscore.
INSTANTIATE_TEST_SUITE_P(Rows, CoverageRowsOnEachInstructionSet, casesOnEachInstructionSet(rowCases),
                         CaseAndInstructionSetName{});

} // namespace
