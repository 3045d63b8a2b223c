// Peak memory of whole fetch runs of the real executable against servers that
// send the largest things our limits let through; the counter peak_MiB is the
// figure (on Linux; a run must stay under 256 MiB). The fast cases are also a
// test (tests/app/fetch_memory_test.cpp); these take a few seconds each.
//
// Linux counts the peak of the starting process into the child's figure, so
// run one case per process (--benchmark_filter=BM_...): starter_peak_MiB shows
// what the figure cannot go below.
#include "loopback_http_server.h"
#include "program_runner.h"
#include "temp_folder.h"
#include "tessholm/json/json.h"

#include <benchmark/benchmark.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using tessholm::test::HttpResponse;
using tessholm::test::LoopbackHttpServer;

constexpr std::size_t MEBIBYTE = std::size_t{1} << 20;

std::string repeated(const std::string& text, std::size_t bytes) {
    std::string result;
    result.reserve(bytes + text.size());
    while (result.size() + text.size() <= bytes) result += text;
    return result;
}

std::string rss(const std::string& items) { return "<rss version=\"2.0\"><channel>" + items + "</channel></rss>"; }

std::string item(const std::string& title, const std::string& link, const std::string& description = "") {
    return "<item><title>" + title + "</title><link>" + link + "</link><description>" + description +
           "</description></item>";
}

const std::string PROSE = "Die Fähre nach Tessholm fährt wieder. Der Hafen wird erweitert und die Nordsee ist ruhig. ";

// The peak memory of this process so far (Linux).
double own_peak_mib() {
#ifdef _WIN32
    return 0;
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;  // counted in KiB
#endif
}

// One run over the feed the server gives at /feed.xml; its pages come from the same server.
void run_against(benchmark::State& state, const std::function<std::string(const LoopbackHttpServer&)>& feed,
                 const std::function<void(LoopbackHttpServer&)>& pages = {}) {
    LoopbackHttpServer server;
    server.route("/feed.xml", HttpResponse::ok(feed(server), "application/rss+xml"));
    if (pages) pages(server);
    for (auto _ : state) {
        tessholm::test::TempFolder folder;
        const auto executable = tessholm::test::install_program(folder.path());
        tessholm::Json config = tessholm::Json::object();
        config["feed_urls"] = {server.url("/feed.xml")};
        tessholm::test::write_file(folder / "config.json", tessholm::serialize_json(config));
        state.counters["starter_peak_MiB"] = own_peak_mib();
        const auto output = tessholm::test::run_program(executable, {"--fetch"}, 600);
        if (output.exit_status != 0) state.SkipWithError(("run failed: " + output.error_output).c_str());
        if (!output.peak_memory_bytes) state.SkipWithError("no peak memory on this system");
        else state.counters["peak_MiB"] = static_cast<double>(*output.peak_memory_bytes) / MEBIBYTE;
    }
}

// One item whose description fills the feed (31 MiB of text); its page is missing.
void BM_FeedItemWith31MiBDescription(benchmark::State& state) {
    run_against(state, [](const LoopbackHttpServer& server) {
        return rss(item("Tessholm", server.url("/fehlt"), repeated(PROSE, 31 * MEBIBYTE)));
    });
}

// About 400,000 items of one link in a 31 MiB feed: the items themselves.
void BM_FeedOf400000SmallItems(benchmark::State& state) {
    run_against(state, [](const LoopbackHttpServer& server) {
        return rss(repeated(item("Tessholm", server.url("/fehlt")), 31 * MEBIBYTE));
    });
}

// A page of 15 MiB of prose in one paragraph: page text, relevance and summary.
void BM_PageOf15MiBProse(benchmark::State& state) {
    run_against(
        state, [](const LoopbackHttpServer& server) { return rss(item("Tessholm", server.url("/gross.html"))); },
        [](LoopbackHttpServer& server) {
            server.route("/gross.html",
                         HttpResponse::ok("<html><body><p>" + repeated(PROSE, 15 * MEBIBYTE) + "</p></body></html>"));
        });
}

// Twenty such pages, read several at once: the run holds a page body for
// every transfer besides the page it analyses.
void BM_TwentyPagesOf15MiBProse(benchmark::State& state) {
    run_against(
        state,
        [](const LoopbackHttpServer& server) {
            std::string items;
            for (int i = 0; i < 20; ++i) items += item("Tessholm", server.url("/gross/" + std::to_string(i)));
            return rss(items);
        },
        [](LoopbackHttpServer& server) {
            const HttpResponse page =
                HttpResponse::ok("<html><body><p>" + repeated(PROSE, 15 * MEBIBYTE) + "</p></body></html>");
            server.set_fallback([page](const tessholm::test::HttpRequest&) { return page; });
        });
}

// New records cost memory while the run keeps them: 20,000 new items whose
// links fail at once (no http address).
void BM_FeedOf20000NewItems(benchmark::State& state) {
    run_against(state, [](const LoopbackHttpServer&) {
        std::string items;
        for (int i = 0; i < 20'000; ++i)
            items += item("Tessholm Nachricht " + std::to_string(i), "ftp://x.example/" + std::to_string(i));
        return rss(items);
    });
}

// Forty pages of 15 MiB on five hosts, each sent at 512 KiB/s (30 s a page):
// how long the run takes (8 transfers at once would need 5 rounds, 150 s),
// how many transfers run at once, and that each page is read once.
void BM_FortySlowPagesOf15MiBOnFiveHosts(benchmark::State& state) {
    constexpr int PAGES = 40;
    constexpr std::size_t CHUNK = 64 * 1024;
    constexpr auto CHUNK_PAUSE = std::chrono::milliseconds(125);  // 512 KiB/s
    const std::string body = "<html><body><p>" + repeated(PROSE, 15 * MEBIBYTE) + "</p></body></html>";
    std::atomic<int> under_way = 0, most_under_way = 0;
    std::vector<std::unique_ptr<LoopbackHttpServer>> hosts;
    for (std::uint8_t host = 1; host <= 5; ++host) {
        hosts.push_back(std::make_unique<LoopbackHttpServer>(tessholm::test::Transport::http, host));
        hosts.back()->set_fallback([&](const tessholm::test::HttpRequest&) {
            HttpResponse page = HttpResponse::ok("");
            most_under_way = std::max(most_under_way.load(), ++under_way);
            page.streamed_body = [&, sent = std::size_t{0}]() mutable {
                if (sent == body.size()) {
                    --under_way;
                    return std::string();
                }
                std::this_thread::sleep_for(CHUNK_PAUSE);
                const std::string chunk = body.substr(sent, CHUNK);
                sent += chunk.size();
                return chunk;
            };
            return page;
        });
    }
    std::string items;
    for (int i = 0; i < PAGES; ++i) items += item("Tessholm", hosts[i % 5]->url("/seite/" + std::to_string(i)));
    hosts.front()->route("/feed.xml", HttpResponse::ok(rss(items), "application/rss+xml"));

    for (auto _ : state) {
        tessholm::test::TempFolder folder;
        const auto executable = tessholm::test::install_program(folder.path());
        tessholm::Json config = tessholm::Json::object();
        config["feed_urls"] = {hosts.front()->url("/feed.xml")};
        tessholm::test::write_file(folder / "config.json", tessholm::serialize_json(config));
        const auto output = tessholm::test::run_program(executable, {"--fetch"}, 900);
        if (output.exit_status != 0) state.SkipWithError(("run failed: " + output.error_output).c_str());
        if (output.peak_memory_bytes)
            state.counters["peak_MiB"] = static_cast<double>(*output.peak_memory_bytes) / MEBIBYTE;
    }
    std::size_t page_requests = 0;
    for (const auto& host : hosts) page_requests += host->request_count();
    state.counters["transfers_at_once"] = most_under_way.load();
    state.counters["requests_per_page"] =
        static_cast<double>(page_requests - state.iterations()) / static_cast<double>(PAGES * state.iterations());
}

BENCHMARK(BM_FeedItemWith31MiBDescription)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FeedOf400000SmallItems)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PageOf15MiBProse)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_TwentyPagesOf15MiBProse)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FeedOf20000NewItems)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FortySlowPagesOf15MiBOnFiveHosts)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
