#pragma once

#include "platform/graphics/InstructionSet.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

namespace graphicstest {

/*
 * A table of cases run once on every instruction set the pixel loops know: each run limits the loops
 * to its set for the length of the test, and is skipped, saying why, where the CPU lacks that set.
 * Instantiate with `casesOnEachInstructionSet(cases)` and name the runs with `CaseAndInstructionSetName{}`.
 */
template <typename Case>
class EachInstructionSet : public ::testing::TestWithParam<std::tuple<Case, graphics::InstructionSet>> {
protected:
    void SetUp() override
    {
        if (!graphics::cpuSupports(instructionSet())) {
            GTEST_SKIP() << "this CPU lacks " << graphics::instructionSetName(instructionSet())
                         << ": that path is not tested here";
        }
        graphics::setHighestInstructionSet(instructionSet());
        ASSERT_EQ(graphics::activeInstructionSet(), instructionSet());
    }
    void TearDown() override { graphics::setHighestInstructionSet(previousCap_); }

    const Case& testCase() const { return std::get<0>(this->GetParam()); }
    graphics::InstructionSet instructionSet() const { return std::get<1>(this->GetParam()); }

private:
    graphics::InstructionSet previousCap_ = graphics::highestInstructionSet();
};

template <typename Container> auto casesOnEachInstructionSet(const Container& cases)
{
    return ::testing::Combine(::testing::ValuesIn(cases), ::testing::ValuesIn(graphics::allInstructionSets));
}

// "<case name>_<instruction set>", for cases that have a `name`.
struct CaseAndInstructionSetName {
    template <typename Info> std::string operator()(const Info& info) const
    {
        std::string name = std::get<0>(info.param).name + "_" +
                           std::string(graphics::instructionSetName(std::get<1>(info.param)));
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    }
};

} // namespace graphicstest
