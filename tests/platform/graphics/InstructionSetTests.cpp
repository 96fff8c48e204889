/*
 * Checks cpuSupports against the kernel's CPU feature list, and checks that a settable cap limits
 * which set is active. activeInstructionSet is expected to be the highest set the CPU supports,
 * but no higher than highestInstructionSet. The first test reads /proc/cpuinfo and stops at its
 * assertion when no feature line is found.
 */
#include "platform/graphics/InstructionSet.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

using namespace graphics;

namespace {

// The CPU's feature words as the kernel lists them ("flags" on x86, "Features" on arm).
std::set<std::string> cpuFlags()
{
    // Only the first line starting with "flags" or "Features" is used, and only the words after
    // its colon. A missing file or a file with no such line gives an empty set.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // rfind with position 0 matches only at the start of the line, so it works as a prefix
        // test.
        if (line.rfind("flags", 0) == 0 || line.rfind("Features", 0) == 0) {
            std::istringstream words(line.substr(line.find(':') + 1));
            return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        }
    }
    return {};
}

TEST(InstructionSet, SupportAgreesWithTheKernelsListOfCpuFeatures)
{
    const std::set<std::string> flags = cpuFlags();
    ASSERT_FALSE(flags.empty()) << "no feature list in /proc/cpuinfo";
    EXPECT_TRUE(cpuSupports(InstructionSet::portable));
    EXPECT_EQ(cpuSupports(InstructionSet::avx2), flags.count("avx2") == 1);
}

// The cap is the switch that tests use: below it, the CPU decides.
TEST(InstructionSet, ActiveSetIsTheHighestTheCpuHasUpToTheCap)
{
    const InstructionSet before = highestInstructionSet();
    // Until a test changes it, the cap is avx2.
    EXPECT_EQ(before, InstructionSet::avx2) << "the default cap is the highest set there is";
    struct Case {
        InstructionSet cap;
        InstructionSet expected;
    };
    // Capped at avx2, the active set is avx2 only if the CPU has it, and portable otherwise.
    const InstructionSet bestOfCpu =
        cpuSupports(InstructionSet::avx2) ? InstructionSet::avx2 : InstructionSet::portable;
    const Case cases[] = {
        {InstructionSet::portable, InstructionSet::portable},
        {InstructionSet::avx2, bestOfCpu},
    };
    for (const Case& c : cases) {
        setHighestInstructionSet(c.cap);
        EXPECT_EQ(highestInstructionSet(), c.cap);
        EXPECT_EQ(activeInstructionSet(), c.expected) << "cap " << c.cap;
    }
    // The cap is put back so that later tests see what this one found, and the active set returns
    // to the CPU's best.
    setHighestInstructionSet(before);
    EXPECT_EQ(activeInstructionSet(), bestOfCpu);
}

} // namespace
