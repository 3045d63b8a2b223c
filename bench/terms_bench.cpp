// _terms over the texts of a full store: 10,000 records of about 600 bytes
// each, split on every load.
#include "bench_data.h"
#include "tessholm/text/text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// One iteration splits the texts of the whole store, so the reported time is that of a full pass
// and not of a single text.
void BM_TermsOfStore(benchmark::State& state) {
    std::vector<std::string> texts;
    std::size_t bytes = 0;
    for (int i = 0; i < state.range(0); ++i) {
        // The index goes into both the title and the prose call, and the texts are joined before
        // the timing starts.
        texts.push_back(tessholm::bench::realistic_title(static_cast<std::size_t>(i)) + " " +
                        tessholm::bench::realistic_prose(520, static_cast<unsigned>(i)));
        // Sums the real sizes, so the rate does not depend on the 520 asked for.
        bytes += texts.back().size();
    }
    for (auto _ : state) {
        for (const auto& text : texts) benchmark::DoNotOptimize(tessholm::_terms(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_TermsOfStore)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ToLower(benchmark::State& state) {
    const std::string text = tessholm::bench::realistic_prose(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(tessholm::to_lower(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// Runs once with a text about as long as one record's and once with 1,048,576 bytes.
BENCHMARK(BM_ToLower)->Arg(600)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
