// A fetch run of the real executable whose feed list holds one blank entry:
// it reads no feed, so it only loads, sorts and saves the store, groups the
// topics and writes both reports. Wall time per run, and the run's peak
// memory against the store file's size (peak_per_file; Linux).
//
// The executable is the one built beside this program, or the one named by
// TESSHOLM_BENCH_EXECUTABLE (to compare builds). TESSHOLM_BENCH_KEEP_FOLDER
// names a folder in which the program folder of the last case is left (to
// profile a run). The peak is read with
// /usr/bin/time, whose own small process starts the run: a run started from
// this process would count this process's peak into its own.
#include "bench_data.h"
#include "program_runner.h"
#include "tessholm/store/article_store.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <malloc.h>

namespace {

namespace fs = std::filesystem;

constexpr double MEBIBYTE = 1024.0 * 1024.0;

fs::path executable_to_measure() {
    if (const char* named = std::getenv("TESSHOLM_BENCH_EXECUTABLE")) return named;
    return TESSHOLM_EXECUTABLE;
}

// A program folder with the executable and what stands beside it, the store
// of n realistic records and a configuration of one blank feed entry.
fs::path prepare_program_folder(const fs::path& folder, std::size_t n) {
    const fs::path executable = tessholm::test::install_program(folder, executable_to_measure());
    tessholm::save_records(folder, tessholm::bench::realistic_records(n));
    std::ofstream(folder / "config.json") << "{\"feed_urls\": [\" \"]}";
    // Give the records' memory back, so that /usr/bin/time starts small.
    malloc_trim(0);
    return executable;
}

void BM_BlankFeedFetchRun(benchmark::State& state) {
    tessholm::bench::BenchFolder folder("blank-fetch");
    const fs::path executable = prepare_program_folder(folder.path, static_cast<std::size_t>(state.range(0)));
    const double file_mib = static_cast<double>(fs::file_size(tessholm::store_path(folder.path))) / MEBIBYTE;
    double peak_mib = 0, cpu_seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto output =
            tessholm::test::run_program("/usr/bin/time", {"-f", "%M %U %S", executable.string(), "--fetch"}, 600);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (output.exit_status != 0) {
            state.SkipWithError(("run failed: " + output.standard_output + output.error_output).c_str());
            break;
        }
        // /usr/bin/time writes the peak in KiB and the user and system seconds
        // as the last line of the error output.
        const std::string& errors = output.error_output;
        const auto line_start = errors.find_last_of('\n', errors.size() >= 2 ? errors.size() - 2 : 0);
        std::istringstream line(errors.substr(line_start == std::string::npos ? 0 : line_start + 1));
        double kib = 0, user_seconds = 0, system_seconds = 0;
        line >> kib >> user_seconds >> system_seconds;
        peak_mib = std::max(peak_mib, kib / 1024.0);
        cpu_seconds += user_seconds + system_seconds;
    }
    if (const char* keep = std::getenv("TESSHOLM_BENCH_KEEP_FOLDER")) {
        fs::remove_all(keep);
        fs::copy(folder.path, keep, fs::copy_options::recursive);
    }
    // The run's own processor time: what the wall time comes down to on an idle machine.
    state.counters["cpu_ms"] = 1000 * cpu_seconds / static_cast<double>(state.iterations());
    state.counters["file_MiB"] = file_mib;
    state.counters["peak_MiB"] = peak_mib;
    state.counters["peak_per_file"] = peak_mib / file_mib;
}
BENCHMARK(BM_BlankFeedFetchRun)->Arg(10000)->Arg(50000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
