// A whole fetch run: one feed of 500 new items whose pages the loopback test
// server answers at once, so the figure is our own cost per item (feed
// reading, page reading, analysis, store, reports) plus one local connection each.
#include "bench_data.h"
#include "loopback_http_server.h"
#include "tessholm/run/fetch_run.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using tessholm::test::HttpResponse;
using tessholm::test::LoopbackHttpServer;

std::string feed_of(const LoopbackHttpServer& server, int items) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Bench</title>";
    for (int i = 0; i < items; ++i) {
        xml +=
            "<item><title>" + tessholm::bench::realistic_title(static_cast<std::size_t>(i)) + "</title><link>" +
            server.url("/artikel/" + std::to_string(i)) +
            "</link><pubDate>Mon, 14 Dec 2026 07:30:00 GMT</pubDate><description>&lt;a href=\"x\"&gt;Vorschau&lt;/a&gt;"
            "&amp;nbsp;&amp;nbsp;&lt;font color=\"#6f6f6f\"&gt;Inselbote&lt;/font&gt;</description></item>";
    }
    return xml + "</channel></rss>";
}

void BM_ProcessFeedsWith500NewItems(benchmark::State& state) {
    LoopbackHttpServer server;
    const int items = static_cast<int>(state.range(0));
    server.route("/feed.xml", HttpResponse::ok(feed_of(server, items), "application/rss+xml"));
    auto page = HttpResponse::ok("<html><head><title>Artikel</title></head><body><nav>Menü</nav><article><p>" +
                                 tessholm::bench::realistic_prose(6'000) + "</p></article></body></html>");
    server.set_fallback([page](const tessholm::test::HttpRequest&) { return page; });
    tessholm::bench::BenchFolder folder("fetch-run-bench");
    const fs::path root = folder.path;
    const std::vector<std::string> keywords = {"Tessholm", "Utersand", "Brunsholt", "Nordsee"};
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(root);  // every item is new in every run
        state.ResumeTiming();
        auto result = tessholm::process_feeds({.root = root, .feeds = {server.url("/feed.xml")}, .keywords = keywords});
        if (result.new_count != items) state.SkipWithError("not every item was new");
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_ProcessFeedsWith500NewItems)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
