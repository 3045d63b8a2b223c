// clean_text over German plain text with an occasional character reference,
// and the other text helpers that run once per feed item.
#include "bench_data.h"
#include "tessholm/net/web_address.h"
#include "tessholm/text/text.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

// About `bytes` of German prose with a reference after every 25th blank.
std::string prose_with_references(std::size_t bytes) {
    const std::string prose = tessholm::bench::realistic_prose(bytes);
    constexpr std::array<const char*, 4> REFERENCES = {"&amp; ", "&nbsp;", "&#228;", "&quot;"};
    std::string text;
    text.reserve(prose.size() + prose.size() / 50);
    std::size_t blanks = 0;
    for (const char c : prose) {
        text.push_back(c);
        if (c == ' ' && ++blanks % 25 == 0) text += REFERENCES[(blanks / 25) % REFERENCES.size()];
    }
    return text;
}

void BM_CleanText(benchmark::State& state) {
    const std::string text = prose_with_references(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(tessholm::clean_text(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CleanText)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_RecordId(benchmark::State& state) {
    const std::string link = "https://www.inselbote.de/nachrichten/123456-faehre-faellt-aus.html?ref=rss&amp;utm=x#top";
    for (auto _ : state) benchmark::DoNotOptimize(tessholm::record_id(link));
}
BENCHMARK(BM_RecordId);

}  // namespace

BENCHMARK_MAIN();
