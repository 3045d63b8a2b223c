// fetch_bytes against the loopback test server: the cost of one request
// (new connection, request, whole body) that a fetch run pays for every feed
// and every new article page, and for each redirect once more.
#include "bench_data.h"
#include "loopback_http_server.h"
#include "tessholm/net/web_fetcher.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using tessholm::test::HttpRequest;
using tessholm::test::HttpResponse;
using tessholm::test::LoopbackHttpServer;

// An article page of about 60 kB, the size of a typical news page.
HttpResponse article_page() {
    return HttpResponse::ok("<html><body><article><p>" + tessholm::bench::realistic_prose(60'000) +
                            "</p></article></body></html>");
}

void BM_FetchArticlePage(benchmark::State& state) {
    LoopbackHttpServer server;
    server.route("/artikel", article_page());
    const std::string url = server.url("/artikel");
    for (auto _ : state) {
        benchmark::DoNotOptimize(tessholm::fetch_bytes(url));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FetchArticlePage)->Unit(benchmark::kMillisecond);

void BM_FetchThroughOneRedirect(benchmark::State& state) {
    LoopbackHttpServer server;
    server.route("/kurz", HttpResponse::redirect(302, "/artikel"));
    server.route("/artikel", article_page());
    const std::string url = server.url("/kurz");
    for (auto _ : state) {
        benchmark::DoNotOptimize(tessholm::fetch_bytes(url));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FetchThroughOneRedirect)->Unit(benchmark::kMillisecond);

// The pages of one feed with 500 new items, read one after another as a fetch run does.
void BM_Fetch500ArticlePages(benchmark::State& state) {
    LoopbackHttpServer server;
    const HttpResponse page = article_page();
    server.set_fallback([&page](const HttpRequest&) { return page; });
    for (auto _ : state) {
        for (int item = 0; item < 500; ++item) {
            benchmark::DoNotOptimize(tessholm::fetch_bytes(server.url("/artikel/" + std::to_string(item))));
        }
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Fetch500ArticlePages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
