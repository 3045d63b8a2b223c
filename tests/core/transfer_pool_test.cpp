// The transfer pool against real loopback servers: each request gives what
// fetch_bytes gives, the limits on requests at once hold, connections are reused.
#include "tessholm/net/transfer_pool.h"
#include "loopback_http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessholm {
namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

// The body and final address of a fetch, or its failure's message.
std::string outcome_of(std::future<FetchedBody>& pending) {
    try {
        FetchedBody fetched = pending.get();
        return fetched.body + " @ " + fetched.final_url;
    } catch (const FetchError& error) {
        return "Fehler: " + std::string(error.what());
    }
}

std::string outcome_of(const std::string& url, const FetchLimits& limits) {
    std::promise<FetchedBody> promise;
    try {
        promise.set_value(fetch_bytes(url, limits));
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
    std::future<FetchedBody> done = promise.get_future();
    return outcome_of(done);
}

// "/7" for 7. (Built by appending: GCC 12 warns falsely about "/" + std::string.)
std::string numbered_path(int number) {
    std::string path = "/";
    path += std::to_string(number);
    return path;
}

// Counts the requests a server is handling at the same time; each takes a while.
struct Overlap {
    std::mutex mutex;
    int now = 0;
    int most = 0;

    void enter() {
        std::lock_guard lock(mutex);
        most = std::max(most, ++now);
    }
    void leave() {
        std::lock_guard lock(mutex);
        --now;
    }
};

void answer_slowly(LoopbackHttpServer& server, Overlap& on_this_host, Overlap& on_all_hosts) {
    server.set_fallback([&](const HttpRequest& request) {
        on_this_host.enter();
        on_all_hosts.enter();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        on_all_hosts.leave();
        on_this_host.leave();
        return HttpResponse::ok(request.target);
    });
}

TEST(TransferPoolTest, EachRequestGivesWhatFetchBytesGives) {
    LoopbackHttpServer server;
    server.route("/seite", HttpResponse::ok("Seite"));
    server.route("/weiter", HttpResponse::redirect(302, "/seite"));
    server.route("/fehlt", HttpResponse::error(404));
    server.route("/kreis", HttpResponse::redirect(301, "/kreis"));
    HttpResponse silent = HttpResponse::ok("spät");
    silent.pauses = {{0, std::chrono::seconds(5)}};
    server.route("/still", silent);
    FetchLimits limits;
    limits.wait_seconds = 1;
    limits.max_body_bytes = 5;
    server.route("/gross", HttpResponse::ok("zu lang"));
    const std::vector<std::string> urls = {server.url("/seite"), server.url("/weiter"),  server.url("/fehlt"),
                                           server.url("/kreis"), server.url("/still"),   server.url("/gross"),
                                           "ftp://127.0.0.1/x",  "http://127.0.0.1:1/zu"};

    std::vector<std::string> expected;
    for (const std::string& url : urls) expected.push_back(outcome_of(url, limits));
    TransferPool pool;
    std::vector<std::future<FetchedBody>> pending;
    for (const std::string& url : urls) pending.push_back(pool.fetch(url, limits));

    for (std::size_t i = 0; i < urls.size(); ++i) EXPECT_EQ(outcome_of(pending[i]), expected[i]) << urls[i];
    EXPECT_EQ(expected[1], "Seite @ " + server.url("/seite"));
}

TEST(TransferPoolTest, AtMostSixRequestsToOneHostAndEightAtOnce) {
    Overlap on_first, on_second, on_all;
    LoopbackHttpServer first;  // another port: another host
    LoopbackHttpServer second;
    answer_slowly(first, on_first, on_all);
    answer_slowly(second, on_second, on_all);

    TransferPool pool;
    std::vector<std::future<FetchedBody>> pending;
    for (int i = 0; i < 12; ++i) pending.push_back(pool.fetch(first.url(numbered_path(i)), FetchLimits{}));
    for (int i = 0; i < 12; ++i) pending.push_back(pool.fetch(second.url(numbered_path(i)), FetchLimits{}));
    for (std::size_t i = 0; i < pending.size(); ++i) {
        EXPECT_EQ(pending[i].get().body, numbered_path(static_cast<int>(i % 12)));
    }

    EXPECT_EQ(on_first.most, 6);
    EXPECT_LE(on_second.most, 6);
    EXPECT_EQ(on_all.most, 8);
}

TEST(TransferPoolTest, ReusesConnectionsThatTheServerKeepsOpen) {
    LoopbackHttpServer server;
    server.set_fallback([](const HttpRequest& request) {
        return HttpResponse::ok(request.target).with_header("Connection", "keep-alive");
    });
    std::vector<std::future<FetchedBody>> pending;
    {
        TransferPool pool(TransferLimits{2, 2});
        for (int i = 0; i < 20; ++i) pending.push_back(pool.fetch(server.url(numbered_path(i)), FetchLimits{}));
        for (int i = 0; i < 20; ++i) EXPECT_EQ(pending[i].get().body, numbered_path(i));
    }
    EXPECT_LE(server.connection_count(), 2u);
    for (const HttpRequest& request : server.requests()) EXPECT_FALSE(request.header("Connection")) << request.raw;

    // They close when the pool ends.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.open_connection_count() > 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(server.open_connection_count(), 0u);
}

}  // namespace
}  // namespace tessholm
