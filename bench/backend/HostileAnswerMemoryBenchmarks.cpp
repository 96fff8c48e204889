#include "platform/backend/WireFormat.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

using namespace backend;

namespace {

// The largest answer the HTTP service accepts.
constexpr std::size_t bodyCap = std::size_t{64} << 20;
constexpr double mebibyte = 1024.0 * 1024.0;

// Kibibytes of a "VmRSS:" or "VmHWM:" line of /proc/self/status.
double statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) {
            return std::stod(line.substr(length));
        }
    }
    return 0;
}

// Starts a new high-water mark at the present resident size (Linux 4.0 and later).
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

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
// that is read whole. `peak_per_body` is the
// memory the read adds at its peak over the answer's own size; `vs_memcpy` times the read against
// copying the answer once.
void BM_HostileAnswerPeakMemory(benchmark::State& state)
{
    const std::string body = hostileAnswer(static_cast<int>(state.range(0)));
    std::vector<char> copy(body.size());
    const auto copyStart = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), body.data(), body.size());
    benchmark::DoNotOptimize(copy.data());
    const std::chrono::duration<double> copyTime = std::chrono::steady_clock::now() - copyStart;
    copy = {};
    // Earlier runs leave freed memory resident in malloc's heap, where this run would reuse it unseen.
    ::malloc_trim(0);

    const double before = statusKiB("VmRSS:");
    if (!resetPeak()) {
        state.SkipWithError("cannot reset the peak resident size");
        return;
    }
    std::chrono::duration<double> readTime{};
    bool refused = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto records = wire::parseQueryResponse("Data", body, 2000);
        refused = !records;
        benchmark::DoNotOptimize(records);
        readTime += std::chrono::steady_clock::now() - start;
    }
    const double peak = statusKiB("VmHWM:");
    state.counters["peak_MiB"] = peak / 1024.0;
    state.counters["peak_per_body"] = (peak - before) * 1024.0 / static_cast<double>(body.size());
    state.counters["body_MiB"] = static_cast<double>(body.size()) / mebibyte;
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["vs_memcpy"] =
        readTime.count() / static_cast<double>(state.iterations()) / copyTime.count();
}
BENCHMARK(BM_HostileAnswerPeakMemory)
    ->ArgName("shape")
    ->DenseRange(0, 4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
