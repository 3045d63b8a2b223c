// Loading and saving a store of 10,000 records (about 15 MB).
#include "bench_data.h"
#include "tessholm/store/article_store.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The store is written once before the loop, since both file_size and load_records need the file
// on disk.
void BM_LoadRecords(benchmark::State& state) {
    tessholm::bench::BenchFolder root("store-bench");
    tessholm::save_records(root.path, tessholm::bench::realistic_records(static_cast<std::size_t>(state.range(0))));
    auto bytes = fs::file_size(tessholm::store_path(root.path));
    // DoNotOptimize keeps the compiler from dropping a load whose result nobody uses.
    for (auto _ : state) benchmark::DoNotOptimize(tessholm::load_records(root.path));
    // Total bytes over all iterations, from which the library derives the rate: 10 loads of a 15
    // MB file count as 150 MB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_LoadRecords)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SaveRecords(benchmark::State& state) {
    tessholm::bench::BenchFolder root("store-bench");
    auto records = tessholm::bench::realistic_records(static_cast<std::size_t>(state.range(0)));
    // This untimed save creates the file whose size is read next. The timed saves write the same
    // records, so that one size stands for each of them.
    tessholm::save_records(root.path, records);
    auto bytes = fs::file_size(tessholm::store_path(root.path));
    for (auto _ : state) tessholm::save_records(root.path, records);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveRecords)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
