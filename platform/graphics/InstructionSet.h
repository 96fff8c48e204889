#pragma once

#include <iosfwd>
#include <string_view>

namespace graphics {

/*
 * The vector instructions that the pixel loops may use, lowest first.
 *
 * Every loop has a portable version in plain C++ (which the compiler vectorises for the baseline of
 * the architecture at hand) and may have faster ones for sets that only some CPUs have; those are
 * compiled only where the architecture has them. Which one runs is chosen at run time: the highest
 * that both the CPU and the process-wide limit allow. The limit is there so that tests can run every
 * path on one machine; the application never lowers it.
 */
enum class InstructionSet { portable, avx2 };

inline constexpr InstructionSet allInstructionSets[] = {InstructionSet::portable, InstructionSet::avx2};

std::string_view instructionSetName(InstructionSet set);
std::ostream& operator<<(std::ostream& out, InstructionSet set);

// Whether this CPU (and this build's architecture) can run loops written for `set`.
bool cpuSupports(InstructionSet set);

// The set the pixel loops use now.
InstructionSet activeInstructionSet();

// The cap on the set the pixel loops may use; the CPU still decides below it. The default cap is the
// highest set there is. A new cap takes effect at the next drawing call.
InstructionSet highestInstructionSet();
void setHighestInstructionSet(InstructionSet highest);

} // namespace graphics
