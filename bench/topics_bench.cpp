// Grouping a store of realistic German island news into topics.
#include "bench_data.h"
#include "tessholm/topics/topics.h"

#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
