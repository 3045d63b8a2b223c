// Where the user waits: a fetch run over one feed with 100 new items whose
// pages the loopback test server answers only after 200 ms each, as a slow
// news site does. The pages are read one after another (1 transfer) or
// several at once (8 transfers, at most 6 to one host), with the items on one
// loopback host or spread over four (127.0.0.1 to 127.0.0.4). The figure is
// the whole run: feed, pages, analysis, store and reports.
#include "bench_data.h"
#include "loopback_http_server.h"
#include "tessholm/run/fetch_run.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tessholm::test::HttpRequest;
using tessholm::test::HttpResponse;
using tessholm::test::LoopbackHttpServer;
using tessholm::test::Transport;

constexpr int ITEMS = 100;
constexpr auto PAGE_DELAY = std::chrono::milliseconds(200);

// Item i lives on host i % hosts, so that the hosts take turns in the feed.
std::string feed_of(const std::vector<std::unique_ptr<LoopbackHttpServer>>& hosts) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Bench</title>";
    for (int i = 0; i < ITEMS; ++i) {
        const LoopbackHttpServer& host = *hosts[static_cast<std::size_t>(i) % hosts.size()];
        xml += "<item><title>" + tessholm::bench::realistic_title(static_cast<std::size_t>(i)) + "</title><link>" +
               host.url("/artikel/" + std::to_string(i)) +
               "</link><pubDate>Mon, 14 Dec 2026 07:30:00 GMT</pubDate><description>Vorschau</description></item>";
    }
    return xml + "</channel></rss>";
}

// args: loopback hosts, pages read at the same time
void BM_FetchRunWithSlowPages(benchmark::State& state) {
    const auto host_count = static_cast<std::uint8_t>(state.range(0));
    std::vector<std::unique_ptr<LoopbackHttpServer>> hosts;
    HttpResponse page = HttpResponse::ok("<html><head><title>Artikel</title></head><body><article><p>" +
                                         tessholm::bench::realistic_prose(6'000) + "</p></article></body></html>");
    page.headers.push_back({"Connection", "keep-alive"});
    page.pauses = {{0, PAGE_DELAY}};
    for (std::uint8_t host = 1; host <= host_count; ++host) {
        hosts.push_back(std::make_unique<LoopbackHttpServer>(Transport::http, host));
        hosts.back()->set_fallback([page](const HttpRequest&) { return page; });
    }
    hosts.front()->route("/feed.xml", HttpResponse::ok(feed_of(hosts), "application/rss+xml"));

    tessholm::PageReading pages;
    pages.transfers.max_transfers = static_cast<std::size_t>(state.range(1));
    tessholm::bench::BenchFolder folder("parallel-pages-bench");
    const std::vector<std::string> keywords = {"Tessholm", "Utersand", "Brunsholt", "Nordsee"};
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder.path);  // every item is new in every run
        state.ResumeTiming();
        auto result = tessholm::process_feeds(
            {.root = folder.path, .feeds = {hosts.front()->url("/feed.xml")}, .keywords = keywords, .pages = pages});
        if (result.new_count != ITEMS) state.SkipWithError("not every item was new");
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}
BENCHMARK(BM_FetchRunWithSlowPages)
    ->ArgNames({"hosts", "transfers"})
    ->Args({1, 1})
    ->Args({1, 8})
    ->Args({4, 1})
    ->Args({4, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
