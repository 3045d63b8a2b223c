// The web fetcher against real loopback servers: what goes on the wire, how
// redirects are followed, which responses fail and with which message.
#include "tessholm/net/web_fetcher.h"
#include "compression.h"
#include "loopback_http_server.h"

#include <gtest/gtest.h>

#include "environment.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tessholm {
namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;
using test::Transport;
using test::Wrapping;

// Short limits keep the failing cases fast.
constexpr int TEST_TIMEOUT_SECONDS = 1;

std::string failure_of(const std::string& url, int timeout_seconds = TEST_TIMEOUT_SECONDS) {
    try {
        fetch_bytes(url, timeout_seconds);
    } catch (const FetchError& error) {
        return error.what();
    }
    return "(no failure)";
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class WebFetcherTest : public ::testing::Test {
protected:
    LoopbackHttpServer server;
};

TEST_F(WebFetcherTest, SendsOnlyTheFixedHeadersOverHttp11) {
    server.route("/feed.xml", HttpResponse::ok("<rss/>", "application/rss+xml"));

    const FetchedBody fetched = fetch_bytes(server.url("/feed.xml"));

    EXPECT_EQ(fetched.body, "<rss/>");
    EXPECT_EQ(fetched.final_url, server.url("/feed.xml"));
    const auto received = server.requests_to("/feed.xml");
    ASSERT_EQ(received.size(), 1u);
    const HttpRequest& request = received.front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/feed.xml");
    EXPECT_EQ(request.version, "HTTP/1.1");
    std::multiset<std::string> names;
    for (const auto& header : request.headers) {
        names.insert(header.name);
    }
    EXPECT_EQ(names, (std::multiset<std::string>{"Host", "User-Agent", "Accept", "Accept-Encoding", "Connection"}));
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(request.header("User-Agent"), "TessholmAlert/1.0 (local manual reader)");
    EXPECT_EQ(request.header("Accept"), "application/rss+xml, application/atom+xml, text/xml, text/html;q=0.8");
    EXPECT_EQ(request.header("Accept-Encoding"), "identity");
    EXPECT_EQ(request.header("Connection"), "close");
    EXPECT_TRUE(request.body.empty());
}

TEST_F(WebFetcherTest, CredentialsInTheAddressAreNotSent) {
    server.route("/private", HttpResponse::ok("x"));

    fetch_bytes("http://reader:secret@127.0.0.1:" + std::to_string(server.port()) + "/private");

    ASSERT_EQ(server.request_count("/private"), 1u);
    EXPECT_FALSE(server.requests().front().header("Authorization").has_value());
}

TEST_F(WebFetcherTest, SendsTheAddressUnchanged) {
    server.set_fallback([](const HttpRequest&) { return HttpResponse::ok("page"); });
    const std::string path = "/a/./b/../c//d?q=Tessholm&x=%C3%BC%20y&z=a/../b";

    const FetchedBody fetched = fetch_bytes(server.url(path));

    ASSERT_EQ(server.request_count(), 1u);
    EXPECT_EQ(server.requests().front().target, path);
    EXPECT_EQ(fetched.final_url, server.url(path));
}

TEST_F(WebFetcherTest, ReturnsTheBodyByteForByte) {
    const std::string bytes("\xEF\xBB\xBF<?xml?>\0\xFF\xFE latin\xE4\r\n", 19);
    server.route("/binary", HttpResponse::ok(bytes, "application/octet-stream"));
    server.route("/empty", HttpResponse::ok(""));

    EXPECT_EQ(fetch_bytes(server.url("/binary")).body, bytes);
    const FetchedBody empty = fetch_bytes(server.url("/empty"));
    EXPECT_EQ(empty.body, "");
    EXPECT_EQ(empty.final_url, server.url("/empty"));
}

TEST_F(WebFetcherTest, UndoesChunkedTransferCoding) {
    std::string body;
    for (int i = 0; i < 200; ++i) {
        body += "Zeile " + std::to_string(i) + " über Tessholm\n";
    }
    HttpResponse response = HttpResponse::ok(body);
    response.chunked = true;
    response.chunk_size = 7;
    server.route("/chunked", response);

    EXPECT_EQ(fetch_bytes(server.url("/chunked")).body, body);
}

TEST_F(WebFetcherTest, FollowsEveryRedirectStatus) {
    server.route("/target", HttpResponse::ok("angekommen"));
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        const std::string start = "/from/" + std::to_string(status);
        server.route(start, HttpResponse::redirect(status, "/target"));

        const FetchedBody fetched = fetch_bytes(server.url(start));

        EXPECT_EQ(fetched.body, "angekommen");
        EXPECT_EQ(fetched.final_url, server.url("/target"));
        EXPECT_EQ(server.request_count(start), 1u);
    }
    EXPECT_EQ(server.request_count("/target"), 5u);
}

TEST_F(WebFetcherTest, FollowsAChainAndReportsTheLastAddress) {
    const std::string authority = "127.0.0.1:" + std::to_string(server.port());
    server.route("/x/y", HttpResponse::redirect(302, "/a/b"));
    server.route("/a/b", HttpResponse::redirect(301, "c?d=1"));
    server.route("/a/c", HttpResponse::redirect(307, "//" + authority + "/z"));
    // An absolute target without a path gets "/"; its spelling is kept otherwise.
    server.route("/z", HttpResponse::redirect(308, "HTTP://" + authority));
    server.route("/", HttpResponse::ok("ende"));

    const FetchedBody fetched = fetch_bytes(server.url("/x/y"));

    EXPECT_EQ(fetched.body, "ende");
    EXPECT_EQ(fetched.final_url, "HTTP://" + authority + "/");
    std::vector<std::string> targets;
    for (const HttpRequest& request : server.requests()) {
        targets.push_back(request.target);
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"/x/y", "/a/b", "/a/c?d=1", "/z", "/"}));
}

struct TargetCase {
    std::string location;
    std::string expected_target;  // as the server receives it
};

TEST_F(WebFetcherTest, ResolvesAndEncodesRedirectTargets) {
    const TargetCase cases[] = {
        {"/a/b", "/a/b"},
        {"other", "/dir/other"},
        {"../up?x=1", "/up?x=1"},
        {"./a/../b", "/dir/b"},
        {"?only=query", "/dir/page?only=query"},
        {"neue Seite mit \xC3\xBC", "/dir/neue%20Seite%20mit%20%C3%BC"},
        {"/tab\there\x7F", "/tab%09here%7F"},
        {"/schon%20kodiert?a=b|c&d=%zz", "/schon%20kodiert?a=b|c&d=%zz"},
    };
    for (const TargetCase& test_case : cases) {
        SCOPED_TRACE(test_case.location);
        LoopbackHttpServer redirecting;
        redirecting.set_fallback([&](const HttpRequest& request) {
            return request.target == "/dir/page" ? HttpResponse::redirect(302, test_case.location)
                                                 : HttpResponse::ok("ziel");
        });

        const FetchedBody fetched = fetch_bytes(redirecting.url("/dir/page"));

        EXPECT_EQ(fetched.body, "ziel");
        EXPECT_EQ(fetched.final_url, redirecting.url(test_case.expected_target));
        const auto received = redirecting.requests();
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received.back().target, test_case.expected_target);
    }
}

TEST_F(WebFetcherTest, TakesTheUriHeaderOnlyWithoutLocation) {
    server.route("/uri-only", HttpResponse::error(302).with_header("URI", "/by-uri"));
    server.route("/both", HttpResponse::redirect(302, "/by-location").with_header("URI", "/by-uri"));
    server.set_fallback([](const HttpRequest& request) { return HttpResponse::ok(request.path()); });

    EXPECT_EQ(fetch_bytes(server.url("/uri-only")).body, "/by-uri");
    EXPECT_EQ(fetch_bytes(server.url("/both")).body, "/by-location");
}

struct StatusCase {
    HttpResponse response;
    std::string expected_message;
};

TEST_F(WebFetcherTest, FailsOnEveryOtherStatusNamingCodeAndReason) {
    HttpResponse without_reason = HttpResponse::error(404);
    without_reason.raw_status_line = "HTTP/1.1 404";
    HttpResponse latin1_reason = HttpResponse::error(503);
    latin1_reason.raw_status_line = "HTTP/1.1 503 Wartung l\xE4uft";
    HttpResponse own_reason = HttpResponse::error(410);
    own_reason.reason = "Nicht mehr da";
    const StatusCase cases[] = {
        {HttpResponse::error(404), "HTTP-Status 404 (Not Found)"},
        {HttpResponse::error(500), "HTTP-Status 500 (Internal Server Error)"},
        {HttpResponse::error(304), "HTTP-Status 304 (Not Modified)"},
        {HttpResponse::error(302), "HTTP-Status 302 (Found)"},  // a redirect without a target
        {HttpResponse::redirect(300, "/elsewhere"), "HTTP-Status 300 (Multiple Choices)"},
        {without_reason, "HTTP-Status 404"},
        {latin1_reason, "HTTP-Status 503 (Wartung läuft)"},
        {own_reason, "HTTP-Status 410 (Nicht mehr da)"},
    };
    for (const StatusCase& test_case : cases) {
        SCOPED_TRACE(test_case.expected_message);
        server.route("/status", test_case.response);
        EXPECT_EQ(failure_of(server.url("/status")), test_case.expected_message);
    }
    EXPECT_EQ(server.request_count("/elsewhere"), 0u);
}

TEST_F(WebFetcherTest, RefusesRedirectsToOtherSchemes) {
    for (const std::string location : {"file:///etc/passwd", "ftp://127.0.0.1/feed.xml", "FILE:/x", "mailto:a@b.c"}) {
        SCOPED_TRACE(location);
        server.route("/away", HttpResponse::redirect(301, location));
        EXPECT_EQ(failure_of(server.url("/away")), "Weiterleitung auf unzulässiges Schema: " + location);
    }
    EXPECT_EQ(server.request_count(), 4u);
}

TEST_F(WebFetcherTest, StopsWhenATargetIsAboutToBeVisitedAFifthTime) {
    server.route("/ping", HttpResponse::redirect(302, "/pong"));
    server.route("/pong", HttpResponse::redirect(302, "/ping"));

    EXPECT_EQ(failure_of(server.url("/ping")), "Zu viele Weiterleitungen");

    // /pong was followed four times; the fifth redirect to it was refused.
    EXPECT_EQ(server.request_count("/pong"), 4u);
    EXPECT_EQ(server.request_count("/ping"), 5u);
}

TEST_F(WebFetcherTest, FollowsTenDistinctTargetsButNotAnEleventh) {
    // /hop/N/of/M redirects to /hop/N+1/of/M until N reaches M.
    server.set_fallback([](const HttpRequest& request) {
        int hop = 0;
        int last = 0;
        if (std::sscanf(request.path().c_str(), "/hop/%d/of/%d", &hop, &last) != 2) {
            return HttpResponse::error(404);
        }
        if (hop == last) {
            return HttpResponse::ok("hop " + std::to_string(hop));
        }
        return HttpResponse::redirect(302, "/hop/" + std::to_string(hop + 1) + "/of/" + std::to_string(last));
    });

    const FetchedBody fetched = fetch_bytes(server.url("/hop/0/of/10"));
    EXPECT_EQ(fetched.body, "hop 10");
    EXPECT_EQ(fetched.final_url, server.url("/hop/10/of/10"));

    EXPECT_EQ(failure_of(server.url("/hop/0/of/11")), "Zu viele Weiterleitungen");
    EXPECT_EQ(server.request_count("/hop/10/of/11"), 1u);
    EXPECT_EQ(server.request_count("/hop/11/of/11"), 0u);
}

TEST_F(WebFetcherTest, FailsWhenTheConnectionEndsBeforeTheBody) {
    const std::string body(400, 'x');
    HttpResponse short_body = HttpResponse::ok(body);
    short_body.close_after_bytes = short_body.serialize().size() - 100;
    HttpResponse chunk_cut = HttpResponse::ok(body);
    chunk_cut.chunked = true;
    chunk_cut.close_after_bytes = chunk_cut.serialize().size() / 2;
    HttpResponse last_chunk_missing = HttpResponse::ok(body);
    last_chunk_missing.chunked = true;
    last_chunk_missing.close_after_bytes = last_chunk_missing.serialize().size() - 5;  // "0\r\n\r\n"
    HttpResponse nothing = HttpResponse::ok(body);
    nothing.close_after_bytes = 0;

    for (const HttpResponse& response : {short_body, chunk_cut, last_chunk_missing, nothing}) {
        SCOPED_TRACE(*response.close_after_bytes);
        server.route("/cut", response);
        EXPECT_EQ(failure_of(server.url("/cut")), "Verbindung abgebrochen, bevor die Antwort vollständig war");
    }
}

TEST_F(WebFetcherTest, GivesUpWhenTheServerStallsForTheTimeLimit) {
    HttpResponse silent = HttpResponse::ok("zu spät");
    silent.pauses = {{0, std::chrono::seconds(10)}};
    HttpResponse stalls_mid_body = HttpResponse::ok(std::string(1000, 'x'));
    stalls_mid_body.pauses = {{stalls_mid_body.serialize().size() - 500, std::chrono::seconds(10)}};

    for (const HttpResponse& response : {silent, stalls_mid_body}) {
        server.route("/stall", response);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(failure_of(server.url("/stall")), "Zeitüberschreitung beim Warten auf Daten");
        EXPECT_GE(seconds_since(start), 0.9);
        EXPECT_LT(seconds_since(start), 2.5);
    }
}

TEST_F(WebFetcherTest, BoundsEveryWaitButNotTheWholeExchange) {
    // The pieces end in the middle of header lines: bytes count as data even
    // before they make up a whole line.
    HttpResponse trickle = HttpResponse::ok("Langsam, aber stetig.");
    // Each pause stays far under the limit, so that even two pauses in a row
    // do (a busy machine, or Wine, stretches them, and a wake-up without data
    // can join two), while together they last well beyond it.
    for (std::size_t at = 10; at <= 50; at += 10) trickle.pauses.push_back({at, std::chrono::milliseconds(600)});
    server.route("/trickle", trickle);

    const int limit_seconds = 2;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch_bytes(server.url("/trickle"), limit_seconds).body, "Langsam, aber stetig.");
    EXPECT_GT(seconds_since(start), limit_seconds + 0.2);
}

TEST_F(WebFetcherTest, EndsARequestThatTricklesLongerThanTheOverallLimit) {
    // Every wait stays under the wait limit, yet the whole takes longer than the overall one.
    HttpResponse trickle = HttpResponse::ok("Tröpfchen");
    for (std::size_t at = 10; at <= 60; at += 10) trickle.pauses.push_back({at, std::chrono::milliseconds(400)});
    server.route("/trickle", trickle);
    server.route("/weiter", HttpResponse::redirect(302, "/trickle"));

    FetchLimits limits;
    limits.wait_seconds = 2;
    limits.total_seconds = 1;
    for (const char* path : {"/trickle", "/weiter"}) {
        const auto start = std::chrono::steady_clock::now();
        try {
            fetch_bytes(server.url(path), limits);
            ADD_FAILURE() << path << ": no failure";
        } catch (const FetchError& error) {
            EXPECT_STREQ(error.what(), "Zeitüberschreitung: Abruf dauerte länger als 1 Sekunde") << path;
        }
        EXPECT_LT(seconds_since(start), 1.8) << path;
    }
}

TEST_F(WebFetcherTest, ReadsABodyUpToTheLimitAndNoFurther) {
    const std::size_t limit = std::size_t{1} << 20;
    HttpResponse at_limit = HttpResponse::ok(std::string(limit, 'a'));
    HttpResponse chunked_beyond = HttpResponse::ok(std::string(3 * limit, 'b'));
    chunked_beyond.chunked = true;
    chunked_beyond.chunk_size = 64 * 1024;
    server.route("/genau", at_limit);
    server.route("/zu-gross", chunked_beyond);
    server.route("/zu-gross-laenge", HttpResponse::ok(std::string(limit + 1, 'c')));

    FetchLimits limits;
    limits.wait_seconds = TEST_TIMEOUT_SECONDS;
    limits.max_body_bytes = limit;
    EXPECT_EQ(fetch_bytes(server.url("/genau"), limits).body.size(), limit);
    for (const char* path : {"/zu-gross", "/zu-gross-laenge"}) {
        try {
            fetch_bytes(server.url(path), limits);
            ADD_FAILURE() << path << ": no failure";
        } catch (const FetchError& error) {
            EXPECT_STREQ(error.what(), "Antwort zu groß (mehr als 1 MiB); nicht weiter gelesen") << path;
        }
    }
    limits.max_body_bytes = 1000;
    try {
        fetch_bytes(server.url("/genau"), limits);
    } catch (const FetchError& error) {
        EXPECT_STREQ(error.what(), "Antwort zu groß (mehr als 1000 Bytes); nicht weiter gelesen");
    }
}

// Long enough to decode into several pieces.
std::string long_feed() {
    std::string feed = "<rss><channel>";
    while (feed.size() < 100'000) feed += "<item><title>Fähre nach Tessholm fährt wieder</title></item>";
    return feed + "</channel></rss>";
}

HttpResponse encoded(std::string body, const std::string& coding) {
    HttpResponse response = HttpResponse::ok(std::move(body), "application/rss+xml");
    response.with_header("Content-Encoding", coding);
    return response;
}

TEST_F(WebFetcherTest, DecodesGzipAndDeflateThatTheServerSendsUnasked) {
    const std::string feed = long_feed();
    struct Case {
        const char* path;
        const char* coding;
        std::string body;
        std::size_t chunk_size;  // 0: not chunked
    };
    const Case cases[] = {
        {"/gzip", "gzip", test::compress(feed, Wrapping::gzip), 0},
        {"/x-gzip", "X-GZIP", test::compress(feed, Wrapping::gzip), 0},
        // Byte by byte: the two bytes that tell zlib from raw data arrive apart.
        {"/deflate", "deflate", test::compress(feed, Wrapping::zlib), 1},
        {"/deflate-raw", "deflate", test::compress(feed, Wrapping::raw), 1},
        {"/nested", "deflate, identity, gzip", test::compress(test::compress(feed, Wrapping::zlib), Wrapping::gzip),
         1000},
        {"/identity", "identity", feed, 0},
    };
    for (const Case& c : cases) {
        HttpResponse response = encoded(c.body, c.coding);
        response.chunked = c.chunk_size != 0;
        response.chunk_size = c.chunk_size;
        server.route(c.path, response);
        EXPECT_EQ(fetch_bytes(server.url(c.path)).body, feed) << c.path;
    }
    EXPECT_EQ(server.requests().front().header("Accept-Encoding"), "identity");
}

TEST_F(WebFetcherTest, StopsADecompressionBombAtTheLimit) {
    const std::size_t limit = std::size_t{1} << 20;
    server.route("/bombe", encoded(test::gzip_of_zeros(64 * limit), "gzip"));
    server.route("/genau", encoded(test::gzip_of_zeros(limit), "gzip"));

    FetchLimits limits;
    limits.max_body_bytes = limit;
    EXPECT_EQ(fetch_bytes(server.url("/genau"), limits).body, std::string(limit, '\0'));
    try {
        fetch_bytes(server.url("/bombe"), limits);
        ADD_FAILURE() << "no failure";
    } catch (const FetchError& error) {
        EXPECT_STREQ(error.what(), "Antwort zu groß (mehr als 1 MiB); nicht weiter gelesen");
    }
}

TEST_F(WebFetcherTest, FailsOnDamagedOrIncompleteCompressedData) {
    const std::string packed = test::compress(long_feed(), Wrapping::gzip);
    std::string damaged = packed;
    damaged[damaged.size() / 2] ^= 0x55;
    // Without a length the end of the connection ends the body, so only the
    // compressed data itself shows that it is incomplete.
    HttpResponse cut_short = encoded(packed.substr(0, packed.size() - 100), "gzip");
    cut_short.automatic_headers = false;
    cut_short.with_header("Connection", "close");
    server.route("/beschaedigt", encoded(damaged, "gzip"));
    server.route("/abgeschnitten", cut_short);
    server.route("/unkomprimiert", encoded(long_feed(), "gzip"));
    server.route("/deflate-kaputt", encoded("\x78\x9c kein deflate", "deflate"));
    server.route("/ein-byte", encoded("\x78", "deflate"));

    for (const char* path : {"/beschaedigt", "/abgeschnitten", "/unkomprimiert"}) {
        EXPECT_EQ(failure_of(server.url(path)), "Komprimierte Antwort beschädigt oder unvollständig (gzip)") << path;
    }
    for (const char* path : {"/deflate-kaputt", "/ein-byte"}) {
        EXPECT_EQ(failure_of(server.url(path)), "Komprimierte Antwort beschädigt oder unvollständig (deflate)") << path;
    }
}

TEST_F(WebFetcherTest, FailsOnACodingItCannotUndo) {
    server.route("/br", encoded("\x1b\x03\x00\xf8\xa5", "br"));
    server.route("/leer", encoded("", "br"));
    server.route("/kette", encoded(test::compress("x", Wrapping::gzip), "zstd, gzip"));

    EXPECT_EQ(failure_of(server.url("/br")), "Unbekannte Inhaltskodierung: br");
    EXPECT_EQ(failure_of(server.url("/leer")), "Unbekannte Inhaltskodierung: br");
    EXPECT_EQ(failure_of(server.url("/kette")), "Unbekannte Inhaltskodierung: zstd");
}

TEST_F(WebFetcherTest, TheTimeLimitCoversTheTlsHandshake) {
    // A plain HTTP server never answers a TLS greeting.
    std::string address = server.url("/");
    address.replace(0, 4, "https");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failure_of(address), "Zeitüberschreitung beim Verbindungsaufbau");
    EXPECT_LT(seconds_since(start), 2.5);
}

TEST(WebFetcher, RejectsAnUntrustedCertificate) {
    if (!test::loopback_tls_available()) {
        GTEST_SKIP() << "the loopback server has no TLS in this build";
    }
    LoopbackHttpServer tls_server(Transport::https);
    tls_server.route("/feed.xml", HttpResponse::ok("<rss/>"));

    // Reading the system's root certificates the first time may take a while
    // (seconds under sanitizers); the refusal itself comes at once.
    const std::string message = failure_of(tls_server.url("/feed.xml"), 20);

    EXPECT_EQ(message.rfind("Zertifikat des Servers konnte nicht geprüft werden: ", 0), 0u) << message;
    EXPECT_EQ(tls_server.request_count(), 0u);
}

TEST(WebFetcher, ReportsARefusedConnection) {
    const std::string authority = "127.0.0.1:" + std::to_string(test::unused_loopback_port());

    EXPECT_EQ(failure_of("http://" + authority + "/"), "Verbindung zu " + authority + " nicht möglich");
}

// Each request keeps its parsed root certificates in a multi handle that
// outlives it; threads that fetch and end, as a window's runs do, leave
// nothing behind that their end would release (with MinGW, the destructor of
// a thread-local object runs on memory already released). The process then
// goes on fetching and ends well.
TEST_F(WebFetcherTest, ThreadsThatFetchAndEndLeaveTheProcessWell) {
    server.route("/feed.xml", HttpResponse::ok("<rss/>", "application/rss+xml"));
    std::atomic<int> fetched = 0;
    for (int round = 0; round < 8; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&] {
                if (fetch_bytes(server.url("/feed.xml")).body == "<rss/>") ++fetched;
            });
        }
        for (std::thread& thread : threads) thread.join();
    }

    EXPECT_EQ(fetched, 64);
    EXPECT_EQ(fetch_bytes(server.url("/feed.xml")).body, "<rss/>");
    EXPECT_EQ(server.request_count("/feed.xml"), 65u);
}

// Points the proxy variables at a closed port while it lives.
class DeadProxyInEnvironment {
public:
    DeadProxyInEnvironment() {
        for (const char* name : NAMES) {
            test::set_environment_variable(name, "http://127.0.0.1:9");
        }
    }
    ~DeadProxyInEnvironment() {
        for (const char* name : NAMES) {
            test::unset_environment_variable(name);
        }
    }

private:
    static constexpr const char* NAMES[] = {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"};
};

TEST_F(WebFetcherTest, IgnoresProxySettingsOfTheEnvironment) {
    server.route("/direct", HttpResponse::ok("direkt"));
    const DeadProxyInEnvironment proxy;

    EXPECT_EQ(fetch_bytes(server.url("/direct")).body, "direkt");
}

struct AddressCase {
    std::string url;
    std::string expected_message;
};

TEST_F(WebFetcherTest, RejectsAddressesThatCannotBeSentUnchangedWithoutARequest) {
    const std::string base = server.url("");
    const std::string unsendable = "Adresse enthält Leerzeichen, Steuerzeichen oder Nicht-ASCII-Zeichen";
    const AddressCase cases[] = {
        {"ftp://127.0.0.1/feed.xml", "Ungültige Adresse (nur http und https): ftp://127.0.0.1/feed.xml"},
        {"file:///etc/hosts", "Ungültige Adresse (nur http und https): file:///etc/hosts"},
        {"127.0.0.1/feed.xml", "Ungültige Adresse (nur http und https): 127.0.0.1/feed.xml"},
        {"", "Ungültige Adresse (nur http und https): "},
        {"http:///feed.xml", "Ungültige Adresse (ohne Host): http:///feed.xml"},
        {"https:feed.xml", "Ungültige Adresse (ohne Host): https:feed.xml"},
        {base + "mit Leerzeichen", unsendable},
        {base + "m\xC3\xBChle", unsendable},
        {base + "?q=Tess\xC3\xB6holm", unsendable},
        {base + "?q=a\tb", unsendable},
        {base + "zeile\r\nX-Injected: 1", unsendable},
    };
    for (const AddressCase& test_case : cases) {
        SCOPED_TRACE(test_case.url);
        EXPECT_EQ(failure_of(test_case.url), test_case.expected_message);
    }
    EXPECT_EQ(server.request_count(), 0u);
}

}  // namespace
}  // namespace tessholm
