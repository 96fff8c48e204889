/*
 * Chooses which instruction set the pixel loops run. A process-wide atomic cap, which defaults to
 * the highest set, and a per-set CPU test combine in activeInstructionSet, which returns the
 * highest set that both allow.
 */
#include "platform/graphics/InstructionSet.h"

#include <atomic>
#include <iterator>
#include <ostream>

namespace graphics {

namespace {

std::atomic<InstructionSet> highestAllowed{*std::rbegin(allInstructionSets)};

} // namespace

std::string_view instructionSetName(InstructionSet set)
{
    switch (set) {
    case InstructionSet::avx2:
        return "avx2";
    case InstructionSet::portable:
        break;
    }
    return "portable";
}

std::ostream& operator<<(std::ostream& out, InstructionSet set)
{
    return out << instructionSetName(set);
}

bool cpuSupports(InstructionSet set)
{
    switch (set) {
    case InstructionSet::avx2: {
#if defined(__x86_64__) || defined(__i386__)
        // Queried once; the static keeps the answer for every later call.
        static const bool avx2 = __builtin_cpu_supports("avx2");
        return avx2;
#else
        return false;
#endif
    }
    case InstructionSet::portable:
        break;
    }
    return true;
}

InstructionSet activeInstructionSet()
{
    const InstructionSet cap = highestInstructionSet();
    // Walks from the highest set to the lowest. With the cap at avx2 on a CPU without it, avx2
    // fails the CPU test and portable is returned.
    for (auto set = std::rbegin(allInstructionSets); set != std::rend(allInstructionSets); ++set) {
        if (*set <= cap && cpuSupports(*set)) {
            return *set;
        }
    }
    return InstructionSet::portable;
}

InstructionSet highestInstructionSet()
{
    return highestAllowed.load(std::memory_order_relaxed);
}

void setHighestInstructionSet(InstructionSet highest)
{
    highestAllowed.store(highest, std::memory_order_relaxed);
}

} // namespace graphics
