#include "bench/gallery/GalleryScene.h"
#include "bench/support/GalleryQueryResponse.h"
#include "gallery/WallpaperOrder.h"
#include "platform/backend/Object.h"
#include "platform/backend/WireFormat.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

constexpr int entryCount = 2000;

// The gallery query's answer: 2000 entries, their order numbers in pairs.
const std::string& queryResponse()
{
    static const std::string body =
        benchsupport::galleryQueryResponse(entryCount, [](int i) { return (entryCount - i) / 2; });
    return body;
}

template <typename Work> double secondsOf(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The gallery's own share of a load: every returned object made into an entry (the query's
// completion), then the displayed list copied and stably sorted (the refresh). Timed in the same
// iterations as merely parsing the answer's JSON, which it should stay within 1.5 times of.
void BM_LoadTwoThousandEntriesAgainstParsing(benchmark::State& state)
{
    benchsupport::GalleryScene scene;
    const std::string& body = queryResponse();
    auto records = backend::wire::parseQueryResponse("Data", body, 2000);
    if (!records) {
        state.SkipWithError(records.error().message.c_str());
        return;
    }
    std::vector<backend::Object> objects;
    for (auto& record : *records) {
        objects.emplace_back(std::move(record));
    }
    auto gallery = std::make_shared<MainViewController>();

    std::vector<double> parsing;
    std::vector<double> loading;
    for (auto _ : state) {
        parsing.push_back(secondsOf([&] {
            auto json = nlohmann::json::parse(body);
            benchmark::DoNotOptimize(json);
        }));
        gallery->wallpapers.clear();
        auto received = objects;
        const double seconds = secondsOf([&] {
            gallery->wallpapersLoaded(std::move(received), std::nullopt);
            auto displayed = gallery->wallpapers;
            sortWallpapers(displayed, SortDirection::ascending);
            benchmark::DoNotOptimize(displayed.data());
        });
        loading.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    if (gallery->wallpapers.size() != entryCount) {
        state.SkipWithError("the gallery did not take every entry");
        return;
    }
    const double parse = median(parsing);
    const double load = median(loading);
    state.counters["parse_ms"] = parse * 1e3;
    state.counters["map_sort_ms"] = load * 1e3;
    state.counters["x_parse"] = load / parse;
    state.SetLabel(load / parse <= 1.5 ? "within 1.5 x parsing" : "OVER 1.5 x parsing");
}
BENCHMARK(BM_LoadTwoThousandEntriesAgainstParsing)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
