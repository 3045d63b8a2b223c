// Grouping a store of realistic German island news into topics.
#include "bench_data.h"
#include "tessholm/topics/topics.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>

namespace {

void BM_BuildTopicGroups(benchmark::State& state) {
    const auto records = tessholm::bench::realistic_records(static_cast<std::size_t>(state.range(0)));
    const tessholm::RecordIdSet new_ids = {records[0].record_id, records[1].record_id};
    std::size_t topics = 0;
    for (auto _ : state) {
        auto groups = tessholm::build_topic_groups(records, new_ids);
        topics = groups.size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["topics"] = static_cast<double>(topics);
}
BENCHMARK(BM_BuildTopicGroups)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Titles that share few words: many small topics instead of a few large ones.
void BM_BuildTopicGroupsDistinctTitles(benchmark::State& state) {
    auto records = tessholm::bench::realistic_records(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].title += " Meldung" + std::string(1, static_cast<char>('a' + i % 26)) +
                            std::string(1, static_cast<char>('a' + i / 26 % 26)) +
                            std::string(1, static_cast<char>('a' + i / 676 % 26));
    for (auto _ : state) benchmark::DoNotOptimize(tessholm::build_topic_groups(records));
}
BENCHMARK(BM_BuildTopicGroupsDistinctTitles)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Titles of short words only, each with one of a few everyday words ("Hafen",
// "Polizei") and otherwise words that rarely meet: thousands of titles share
// a word, few share two, so most topics hold a single article.
void BM_BuildTopicGroupsSharedShortWords(benchmark::State& state) {
    constexpr std::array<const char*, 8> everyday = {"Hafen",  "Polizei", "Fähre",   "Sturm",
                                                     "Strand", "Schule",  "Kurtaxe", "Urlaub"};
    constexpr std::array<const char*, 16> syllables = {"ber", "gen", "hol", "ka",  "lin", "mar", "no", "ost",
                                                       "pel", "ra",  "sen", "tor", "um",  "wer", "di", "sch"};
    auto records = tessholm::bench::realistic_records(static_cast<std::size_t>(state.range(0)));
    std::mt19937 random(7);
    auto word = [&] {
        std::string text;
        for (int s = 0; s < 2 + static_cast<int>(random() % 2); ++s) text += syllables[random() % syllables.size()];
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text.substr(0, 7);  // short: no single word joins two titles
    };
    for (auto& record : records) {
        record.title = std::string(everyday[random() % everyday.size()]);
        for (int w = 0; w < 4; ++w) {
            record.title += ' ';
            record.title += word();
        }
    }
    std::size_t topics = 0;
    for (auto _ : state) {
        auto groups = tessholm::build_topic_groups(records);
        topics = groups.size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["topics"] = static_cast<double>(topics);
}
BENCHMARK(BM_BuildTopicGroupsSharedShortWords)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
