// summarize_text of German article prose: once per fetched article page
// (about 50 kB of readable text for a long article).
#include "bench_data.h"
#include "tessholm/analysis/relevance.h"
#include "tessholm/analysis/summarizer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Throughput is counted from text.size(), the real length of the prose, and not from the length
// asked for.
void BM_SummarizeArticle(benchmark::State& state) {
    const std::string text = tessholm::bench::realistic_prose(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(tessholm::summarize_text(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// Two lengths a factor of ten apart show how the cost grows: linear work takes about ten times as
// long for the second.
BENCHMARK(BM_SummarizeArticle)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_AssessRelevance(benchmark::State& state) {
    const std::string text = tessholm::bench::realistic_prose(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::string> keywords = {"Tessholm",  "Utersand", "Brunsholt", "Lüttwarf",
                                               "Luettwarf", "Ühlersk",  "Hallig",    "Nordsee"};
    // The first 120 bytes of the prose serve as the title, so a keyword found there is also found
    // in the text. The copy that substr makes is part of the measured time.
    for (auto _ : state) benchmark::DoNotOptimize(tessholm::assess_relevance(text.substr(0, 120), text, keywords));
}
BENCHMARK(BM_AssessRelevance)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
