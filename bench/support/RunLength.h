#pragma once

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string_view>

namespace benchsupport {

// How long benchmarks run. A smoke run (WP_BENCH_SMOKE=1: `scripts/run-benchmarks --smoke`, which the
// test command runs) gives every benchmark one iteration at its smallest size: it proves that each one
// still builds and runs, and measures nothing. Registrations take their lengths through these.

inline bool smokeRun()
{
    const char* value = std::getenv("WP_BENCH_SMOKE");
    return value && std::string_view(value) == "1";
}

// For MinTime: `seconds`, or so little that one iteration is enough.
inline double minTime(double seconds)
{
    return smokeRun() ? 1e-9 : seconds;
}

// For Iterations: `count`, or one.
inline benchmark::IterationCount iterations(benchmark::IterationCount count)
{
    return smokeRun() ? 1 : count;
}

} // namespace benchsupport
