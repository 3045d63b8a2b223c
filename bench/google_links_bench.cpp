// A first run over a Google News feed of 100 items: 30 older ids (read
// offline) and 70 newer ones (signature page and decoder POST at Google News),
// the publishers' pages on four loopback hosts, Google News on a fifth, and
// every answer 200 ms late. The figure is the whole run; the counters set it
// against the run's network bound: the feed's round, the signature pages and
// decoder POSTs two at a time, and the page rounds at 8 at a time.
#include "bench_data.h"
#include "google_news_site.h"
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
using namespace tessholm::test;

constexpr int ITEMS = 100;
constexpr int NEWER_IDS = 70;
constexpr auto DELAY = std::chrono::milliseconds(200);

// The sum of the rounds that cannot overlap when everything else does.
double network_bound_seconds(const tessholm::PageReading& pages) {
    const auto rounds = [](std::size_t requests, std::size_t at_once) { return (requests + at_once - 1) / at_once; };
    const std::size_t posts = rounds(NEWER_IDS, pages.google.ids_per_request);
    const std::size_t all = 1 + rounds(NEWER_IDS, pages.google.requests_at_once) +
                            rounds(posts, pages.google.requests_at_once) + rounds(ITEMS, pages.transfers.max_transfers);
    return static_cast<double>(all) * std::chrono::duration<double>(DELAY).count();
}

void BM_FirstRunOverGoogleNewsFeed(benchmark::State& state) {
    std::vector<std::unique_ptr<LoopbackHttpServer>> publishers;
    HttpResponse page = HttpResponse::ok("<html><head><title>Artikel</title></head><body><article><p>" +
                                         tessholm::bench::realistic_prose(6'000) + "</p></article></body></html>");
    page.headers.push_back({"Connection", "keep-alive"});
    page.pauses = {{0, DELAY}};
    for (std::uint8_t host = 1; host <= 4; ++host) {
        publishers.push_back(std::make_unique<LoopbackHttpServer>(Transport::http, host));
        publishers.back()->set_fallback([page](const HttpRequest&) { return page; });
    }
    LoopbackHttpServer google_server(Transport::http, 5);
    GoogleNewsSite google(google_server);
    google.set_delay(DELAY);

    std::string feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Bench</title>";
    for (int i = 0; i < ITEMS; ++i) {
        const std::string address = publishers[static_cast<std::size_t>(i) % 4]->url("/artikel/" + std::to_string(i));
        // Three in ten ids are of the older kind.
        const std::string id = i % 10 < 3 ? old_google_news_id(address) : google.add_article(address);
        feed +=
            "<item><title>" + tessholm::bench::realistic_title(static_cast<std::size_t>(i)) + "</title><link>" +
            google_news_link(id) +
            "</link><pubDate>Mon, 14 Dec 2026 07:30:00 GMT</pubDate>"
            "<description>Vorschau</description><source url=\"https://inselbote.example\">Inselbote</source></item>";
    }
    feed += "</channel></rss>";
    HttpResponse feed_response = HttpResponse::ok(feed, "application/rss+xml");
    feed_response.pauses = {{0, DELAY}};
    publishers.front()->route("/feed.xml", feed_response);

    tessholm::PageReading pages;
    pages.google.news_service_url = google.service_url();
    tessholm::bench::BenchFolder folder("google-links-bench");
    const std::vector<std::string> keywords = {"Tessholm", "Utersand", "Brunsholt", "Nordsee"};
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder.path);  // every item is new in every run
        std::size_t pages_before = 0;
        for (const auto& publisher : publishers) pages_before += publisher->request_count();
        const std::size_t resolved_before = google.resolved_count();
        state.ResumeTiming();
        auto result = tessholm::process_feeds({.root = folder.path,
                                               .feeds = {publishers.front()->url("/feed.xml")},
                                               .keywords = keywords,
                                               .pages = pages});
        state.PauseTiming();
        std::size_t pages_read = 0;
        for (const auto& publisher : publishers) pages_read += publisher->request_count();
        if (result.new_count != ITEMS) state.SkipWithError("not every item was new");
        if (pages_read - pages_before != ITEMS + 1) state.SkipWithError("a publisher page was not read exactly once");
        if (google.resolved_count() - resolved_before != NEWER_IDS)
            state.SkipWithError("not every newer id was decoded");
        state.ResumeTiming();
    }
    state.counters["network_bound_s"] = network_bound_seconds(pages);
    state.counters["decoder_posts"] =
        static_cast<double>(google.decoder_post_count()) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * ITEMS);
}
BENCHMARK(BM_FirstRunOverGoogleNewsFeed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
