#include "bench/support/MemoryFloor.h"
#include "bench/support/PeakMemory.h"
#include "platform/backend/WireFormat.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <string>
#include <vector>

using namespace backend;

namespace {

// The largest answer the HTTP service accepts.
constexpr std::size_t bodyCap = std::size_t{64} << 20;
constexpr double mebibyte = 1024.0 * 1024.0;

// `head`, then `item(i)` for i = 0, 1, ... joined by commas, then `tail`: the whole at most `bodyCap`.
template <typename Item> std::string fill(const std::string& head, Item item, const std::string& tail)
{
    std::string body = head;
    body.reserve(bodyCap);
    for (std::size_t i = 0;; ++i) {
        std::string next = (i ? "," : "") + item(i);
        if (body.size() + next.size() + tail.size() > bodyCap) {
            break;
        }
        body += next;
    }
    return body + tail;
}

std::string hostileAnswer(int shape)
{
    switch (shape) {
    case 0:
        return std::string(bodyCap, '[');
    case 1:
        return fill(R"({"results":[{"objectId":"a","v":[)", [](std::size_t) { return std::string("0"); },
                    "]}]}");
    case 2:
        return fill(R"({"results":[{"objectId":"a","v":{)",
                    [](std::size_t i) { return "\"" + std::to_string(i) + "\":0"; }, "}}]}");
    case 3:
        return fill(R"({"results":[)", [](std::size_t) { return std::string(R"({"objectId":"a"})"); }, "]}");
    default: { // the most that is read rather than refused: an object of keys up to the value bound
        std::string body = R"({"results":[{"objectId":"a","v":{)";
        for (std::size_t i = 0; i + 5 < wire::maxAnswerValues; ++i) {
            body += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
        }
        return body + "}}]}";
    }
    }
}

// Peak memory of reading one answer of the largest size, in the shapes that cost most per byte: nesting,
// a flat array of small values, an object of many keys, many small records; and of the largest answer
// that is read whole. `peak_per_body` is the memory the read adds at its peak, in bytes per byte of the
// answer; `x_memcpy` times the read against copying the answer once.
void BM_HostileAnswerPeakMemory(benchmark::State& state)
{
    const std::string body = hostileAnswer(static_cast<int>(state.range(0)));
    double copySeconds = 0;
    {
        benchsupport::MemcpyFloor floor(body.size());
        floor.measure();
        copySeconds = floor.seconds();
    }
    // Earlier runs leave freed memory resident in malloc's heap, where this run would reuse it unseen.
    ::malloc_trim(0);

    const auto before = benchsupport::residentBytes();
    if (!benchsupport::resetPeak()) {
        state.SkipWithError("cannot reset the peak resident size");
        return;
    }
    std::vector<double> samples;
    bool refused = false;
    for (auto _ : state) {
        samples.push_back(benchsupport::timeOnce([&] {
            auto records = wire::parseQueryResponse("Data", body, 2000);
            refused = !records;
            benchmark::DoNotOptimize(records);
        }));
    }
    const auto peak = benchsupport::peakResidentBytes();
    state.counters["peak_MiB"] = static_cast<double>(peak) / mebibyte;
    state.counters["peak_per_body"] = static_cast<double>(peak - before) / static_cast<double>(body.size());
    state.counters["body_MiB"] = static_cast<double>(body.size()) / mebibyte;
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["x_memcpy"] = benchsupport::median(samples) / copySeconds;
}
BENCHMARK(BM_HostileAnswerPeakMemory)
    ->ArgName("shape")
    ->DenseRange(0, 4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
