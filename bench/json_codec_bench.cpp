// The JSON codec on a store-sized document: 10,000 records of sixteen members
// (about 15 MB), parsed into a Json value and serialised, in memory (no files).
// nlohmann's own parser and dump run on the same text for comparison.
#include "bench_data.h"
#include "tessholm/json/json.h"
#include "tessholm/store/article_store.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

using tessholm::Json;

// The function-local static builds the array on the first call and keeps it for the rest of the
// process, so the benchmarks share one value. Callers fetch it before their timed loop, which
// keeps generating the records out of the figures.
const Json& store_value() {
    static const Json value = [] {
        Json array = Json::array();
        for (const auto& record : tessholm::bench::realistic_records(10000))
            array.push_back(tessholm::record_to_json(record));
        return array;
    }();
    return value;
}

// Made once from store_value() by serialize_json, so both parsers read exactly the same bytes.
const std::string& store_text() {
    static const std::string text = tessholm::serialize_json(store_value());
    return text;
}

void BM_JsonParseStore(benchmark::State& state) {
    const std::string& text = store_text();
    for (auto _ : state) {
        // The parsed value is destroyed at the end of each pass, so freeing the whole tree is part
        // of the measured time.
        auto value = tessholm::parse_json(text);
        if (!value) state.SkipWithError("store text not read");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_JsonParseStore)->Unit(benchmark::kMillisecond);

void BM_JsonSerializeStore(benchmark::State& state) {
    const Json& value = store_value();
    std::size_t size = 0;
    for (auto _ : state) {
        std::string text = tessholm::serialize_json(value);
        // The value never changes, so each pass yields the same length and the last one times the
        // iterations gives the total bytes.
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_JsonSerializeStore)->Unit(benchmark::kMillisecond);

// For comparison: nlohmann's parser (which cannot read NaN or Infinity) and its dump.
void BM_NlohmannParseStore(benchmark::State& state) {
    const std::string& text = store_text();
    for (auto _ : state) {
        // No callback, and false turns exceptions off: malformed text would give a discarded value
        // instead of a throw.
        auto value = Json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NlohmannParseStore)->Unit(benchmark::kMillisecond);

void BM_NlohmannDumpStore(benchmark::State& state) {
    const Json& value = store_value();
    std::size_t size = 0;
    for (auto _ : state) {
        // Indents by two spaces, leaves non-ASCII characters as UTF-8, and puts a replacement
        // character for invalid UTF-8 where the default handler would throw.
        std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_NlohmannDumpStore)->Unit(benchmark::kMillisecond);

// Number-heavy text: every float goes through shortest formatting.
void BM_JsonNumbers(benchmark::State& state) {
    Json array = Json::array();
    // Floats and integers alternate, 400,000 numbers in all: i = 1 adds 1.500123 and then 7919.
    for (int i = 0; i < 200000; ++i) {
        array.push_back(i * 1.000123 + 0.5);
        array.push_back(static_cast<std::int64_t>(i) * 7919);
    }
    const std::string text = tessholm::serialize_json(array);
    for (auto _ : state) {
        auto value = tessholm::parse_json(text);
        benchmark::DoNotOptimize(tessholm::serialize_json(*value));
    }
    // Each pass both parses and serialises, but the text is counted once, so this rate is for the
    // round trip and is not comparable with the parse-only or serialise-only rates.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_JsonNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
