// A whole fetch run stays small in memory whatever the servers send: endless
// bodies and a decompression bomb end at their size limits, a feed nested
// without end at its depth limit, entities that expand without end at the
// limit of feed text. (bench/fetch_memory_bench.cpp measures slower cases.)
#include "compression.h"
#include "loopback_http_server.h"
#include "program_runner.h"
#include "temp_folder.h"
#include "tessholm/json/json.h"
#include "tessholm/store/article_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

using namespace tessholm;
using namespace tessholm::test;

namespace {

constexpr std::size_t MEBIBYTE = std::size_t{1} << 20;
constexpr std::size_t PEAK_MEMORY_LIMIT = 256 * MEBIBYTE;

// A body of the piece again and again, without end or until it has the given size.
HttpResponse streamed(const std::string& piece, const std::string& content_type, std::size_t bytes = SIZE_MAX) {
    HttpResponse response = HttpResponse::ok("", content_type);
    response.streamed_body = [piece, left = bytes]() mutable {
        const std::size_t size = std::min(left, piece.size());
        left -= size;
        return piece.substr(0, size);
    };
    return response;
}

std::string repeated(const std::string& text, std::size_t bytes) {
    std::string result;
    while (result.size() < bytes) result += text;
    return result;
}

// Within expat's limit of growth: each reference of 3 bytes stands for 290.
std::string expanding_feed(const std::string& link) {
    return "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY w \"" + std::string(290, 'w') +
           "\">]><rss><channel><item><title>Welle</title><link>" + link + "</link><description>" +
           repeated("&w;", 400'000) + "</description></item></channel></rss>";
}

}  // namespace

TEST(FetchMemory, AWholeRunStaysUnder256MegabytesWhateverTheServersSend) {
#ifdef _WIN32
    GTEST_SKIP() << "the peak memory of a child process is read on Linux";
#endif
    TempFolder folder;
    const auto executable = install_program(folder.path());
    LoopbackHttpServer server;
    server.route(
        "/endlos.xml",
        streamed(repeated("<item><title>Tessholm</title><link>" + server.url("/x") + "</link></item>", 64 << 10),
                 "application/rss+xml"));
    server.route("/endlos.html", streamed(repeated("<p>Neues von Tessholm.</p>", 64 << 10), "text/html"));
    // 10 million levels: expat would keep every open element.
    server.route("/tief.xml", streamed(repeated("<a>", 3 << 16), "application/rss+xml", 30 * MEBIBYTE));
    server.route("/entitaeten.xml", HttpResponse::ok(expanding_feed(server.url("/x")), "application/rss+xml"));
    server.route("/bombe.html", HttpResponse::ok(gzip_of_zeros(64 * MEBIBYTE)).with_header("Content-Encoding", "gzip"));
    server.route("/feed.xml",
                 HttpResponse::ok("<rss><channel><item><title>Endlose Seite</title><link>" +
                                  server.url("/endlos.html") + "</link></item><item><title>Bombe</title><link>" +
                                  server.url("/bombe.html") + "</link></item></channel></rss>"));
    Json config = Json::object();
    config["feed_urls"] = {server.url("/endlos.xml"), server.url("/tief.xml"), server.url("/entitaeten.xml"),
                           server.url("/feed.xml")};
    write_file(folder / "config.json", serialize_json(config));

    const ProgramOutput output = run_program(executable, {"--fetch"});

    ASSERT_EQ(output.exit_status, 0) << output.error_output;
    for (const std::string& error :
         {server.url("/endlos.xml") + ": Antwort zu groß (mehr als 32 MiB); nicht weiter gelesen",
          server.url("/tief.xml") + ": Feed ist zu tief verschachtelt (mehr als 1000 Ebenen)",
          server.url("/entitaeten.xml") + ": Feed enthält mehr als 32 MiB Text; nicht weiter gelesen"}) {
        EXPECT_NE(output.standard_output.find("Feed-Fehler: " + error + "\n"), std::string::npos)
            << output.standard_output;
    }
    const auto records = load_records(folder.path());
    ASSERT_EQ(records.size(), 2u);
    for (const ArticleRecord& record : records) {
        EXPECT_EQ(record.error,
                  "Artikel konnte nicht vollständig geladen werden: Antwort zu groß (mehr als 16 MiB); nicht weiter "
                  "gelesen")
            << record.url;
    }
    // The child's figure also covers this test process as it was when the
    // child started (the start shares its memory until the program is loaded).
    ASSERT_TRUE(output.peak_memory_bytes.has_value());
    EXPECT_LT(*output.peak_memory_bytes, PEAK_MEMORY_LIMIT) << *output.peak_memory_bytes / MEBIBYTE << " MiB";
    std::printf("peak memory of the run: %zu MiB\n", *output.peak_memory_bytes / MEBIBYTE);
}
