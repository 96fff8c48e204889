#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace benchsupport {

// Times one call in seconds.
template <typename Work> double timeOnce(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The floor that a pass over a bitmap cannot beat: a memcpy of the same number of bytes, timed in the
// same iterations as the work (alternating), so that both see the same machine state.
class MemcpyFloor {
public:
    explicit MemcpyFloor(std::size_t bytes) : source_(bytes, 0x5a), target_(bytes, 0) {}

    void measure()
    {
        samples_.push_back(timeOnce([&] { std::memcpy(target_.data(), source_.data(), source_.size()); }));
        benchmark::DoNotOptimize(target_.data());
        benchmark::ClobberMemory();
    }
    double seconds() const { return median(samples_); }

private:
    std::vector<std::uint8_t> source_;
    std::vector<std::uint8_t> target_;
    std::vector<double> samples_;
};

// Runs `work` under manual timing beside the memcpy floor and reports both and their ratio.
template <typename Work> void runAgainstMemcpy(benchmark::State& state, std::size_t bytes, Work&& work)
{
    MemcpyFloor floor(bytes);
    std::vector<double> samples;
    for (auto _ : state) {
        floor.measure();
        const double seconds = timeOnce(work);
        samples.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    const double ours = median(samples);
    state.counters["ms"] = ours * 1e3;
    state.counters["memcpy_ms"] = floor.seconds() * 1e3;
    state.counters["x_memcpy"] = ours / floor.seconds();
}

} // namespace benchsupport
