// Writing both reports for a store of realistic German island news.
#include "bench_data.h"
#include "tessholm/reports/reports.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The records and the ids of the new ones are built before the timed loop, so the measured time
// covers only the writing of the reports.
void BM_WriteHtmlAndTextReport(benchmark::State& state) {
    tessholm::bench::BenchFolder root("reports-bench");
    const auto records = tessholm::bench::realistic_records(static_cast<std::size_t>(state.range(0)));
    // Reads the first two records unchecked, so the argument must give at least two.
    const tessholm::RecordIdSet new_ids = {records[0].record_id, records[1].record_id};
    for (auto _ : state)
        tessholm::write_html_report(root.path, records, {"https://feeds.example/rss: Zeitüberschreitung"}, new_ids);
    // Read after the loop, once report.html exists; 2,500,000 bytes show as 2.5.
    state.counters["html_MB"] = static_cast<double>(fs::file_size(root.path / "report.html")) / 1e6;
}
BENCHMARK(BM_WriteHtmlAndTextReport)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
