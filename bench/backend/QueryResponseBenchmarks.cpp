#include "bench/support/GalleryQueryResponse.h"
#include "platform/backend/Object.h"
#include "platform/backend/WireFormat.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace backend;

namespace {

constexpr int objectCount = 2000;

// A gallery query's answer: 2000 objects with distinct order numbers.
const std::string& queryResponse()
{
    static const std::string body =
        benchsupport::galleryQueryResponse(objectCount, [](int i) { return objectCount - i; });
    return body;
}

void finish(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * objectCount);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(queryResponse().size()));
    // Seconds per object, shown with an SI prefix (u = microseconds).
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * objectCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor: nlohmann parsing the same text into its own tree, nothing more.
void BM_ParseJsonOnly(benchmark::State& state)
{
    const std::string& body = queryResponse();
    for (auto _ : state) {
        auto json = nlohmann::json::parse(body);
        benchmark::DoNotOptimize(json);
    }
    finish(state);
}
BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMillisecond);

// What the client does with an answer: parse, check and map every value, then wrap each record in an
// Object as the query's completion receives them.
void BM_ParseAndMapToObjects(benchmark::State& state)
{
    const std::string& body = queryResponse();
    for (auto _ : state) {
        auto records = wire::parseQueryResponse("Data", body, objectCount);
        if (!records) {
            state.SkipWithError(records.error().message.c_str());
            break;
        }
        std::vector<Object> objects;
        objects.reserve(records->size());
        for (ObjectRecord& record : *records) {
            objects.emplace_back(std::move(record));
        }
        benchmark::DoNotOptimize(objects);
    }
    finish(state);
}
BENCHMARK(BM_ParseAndMapToObjects)->Unit(benchmark::kMillisecond);

} // namespace
