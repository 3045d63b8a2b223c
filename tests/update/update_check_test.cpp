/*
 * Tests check_for_updates from the request to the saved config.json, with real HTTP against a
 * loopback server. A test typically stores a configuration, publishes a manifest, runs the check
 * for a fixed day and then compares both the returned state and the file. The transport passed to
 * the check swaps the published address for one on the loopback server. Dates are passed in, so
 * the 90-day period can be tested without waiting. Further tests cover failed requests, saving
 * from a second thread during a request, and writes that fail because of a file size limit.
 */
#include "tessholm/update/update_check.h"

#include "tessholm/store/config.h"
#include "tessholm/store/config_lock.h"

#include "loopback_http_server.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <csignal>
#endif

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessholm {
namespace {

using namespace std::chrono_literals;
using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;
using test::TempFolder;

Date date(int y, unsigned m, unsigned d) {
    return Date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

// A fixed day keeps the expected dates and remaining days independent of the clock.
const Date TODAY = date(2026, 9, 1);
const std::string CURRENT = std::string(APP_VERSION);
// The tests count on this being later than APP_VERSION and earlier than NEWEST.
const std::string NEWER = "2026.09.30.1";
const std::string NEWEST = "2026.12.01.1";
const std::string DOWNLOAD = "https://downloads.tessholm.example/tidenbrief.exe";

std::string manifest(std::string_view version, std::string_view download_url = DOWNLOAD) {
    return Json{{"version", version}, {"download_url", download_url}}.dump();
}

// The real libcurl transport, pointed at the loopback server instead of the maker's host.
ManifestTransport transport_to(const LoopbackHttpServer& server, std::string path) {
    // The server is captured by reference and has to outlive the transport; the path is moved into
    // it.
    return [&server, path](ManifestRequest request) {
        // Checked before the address is replaced, so the tests also prove which address the check
        // asks for.
        EXPECT_EQ(request.url, UPDATE_MANIFEST_URL);
        request.url = server.url(path);
        return fetch_manifest(request);
    };
}

// The saved file as JSON. Held non-const by the tests, so that a missing key
// reads as null and fails a comparison instead of tripping an assertion.
Json stored_config(const TempFolder& root) {
    // Text that parse_json turns down gives a null value as well, so a damaged file shows up as
    // failed comparisons.
    const std::optional<Json> parsed = parse_json(test::read_file(root / "config.json"));
    return parsed ? *parsed : Json();
}

class UpdateCheckTest : public ::testing::Test {
protected:
    // May be called again within a test; the tests count on the newer body replacing the earlier
    // one.
    void publish(std::string body) {
        server.route("/version.json", HttpResponse::ok(std::move(body), "application/json"));
    }
    // The limit of 2.0 bounds the request, so a server that does not answer cannot hold up the
    // test for long.
    UpdateState check(Date today = TODAY, std::string path = "/version.json") {
        return check_for_updates(root.path(), CURRENT, today, 2.0, transport_to(server, std::move(path)));
    }
    void store(const Json& config) { save_config(root.path(), config); }

    TempFolder root;
    LoopbackHttpServer server;
};

TEST_F(UpdateCheckTest, TheRunningVersionPublishedEndsARunningPeriod) {
    // Starts from a period in progress and an old error, so the empty values expected below prove
    // that the check cleared them. The feed list stands for keys the check must leave alone.
    store({{"feed_urls", {"https://inselbote.example/feed.xml"}},
           {"update_target_version", NEWER},
           {"update_first_seen", "2026-08-01"},
           {"update_last_error", "Netzwerkfehler: alt"}});
    publish(manifest(CURRENT));

    const UpdateState state = check();

    EXPECT_TRUE(state.checked_online);
    EXPECT_EQ(state.available_version, "");
    EXPECT_EQ(state.check_error, "");
    // The download address is taken over even though no newer version is on offer.
    EXPECT_EQ(state.download_url, DOWNLOAD);
    Json config = stored_config(root);
    EXPECT_EQ(config["feed_urls"], Json::array({"https://inselbote.example/feed.xml"}));
    EXPECT_EQ(config["update_target_version"], "");
    EXPECT_EQ(config["update_first_seen"], "");
    EXPECT_EQ(config["update_download_url"], DOWNLOAD);
    EXPECT_EQ(config["update_last_attempt_date"], "2026-09-01");
    EXPECT_EQ(config["update_last_success_date"], "2026-09-01");
    EXPECT_EQ(config["update_last_error"], "");
}

TEST_F(UpdateCheckTest, APeriodStartsAtTheFirstSightingAndAFurtherReleaseKeepsIt) {
    publish(manifest(NEWER));
    const UpdateState first = check(TODAY);
    EXPECT_TRUE(first.checked_online);
    EXPECT_EQ(first.available_version, NEWER);
    EXPECT_EQ(first.first_seen, TODAY);
    // The first day counts in full: 0 days have passed since first_seen, so all 90 remain.
    EXPECT_EQ(first.days_remaining, 90);
    EXPECT_FALSE(first.required);

    publish(manifest(NEWEST));
    // The check runs on another day because a second one on the same day would not ask the server.
    // Ten days have passed since 2026-09-01, which leaves 90 - 10 = 80. Had the newer release
    // restarted the period, 90 would remain.
    const UpdateState later = check(date(2026, 9, 11));
    EXPECT_TRUE(later.checked_online);
    EXPECT_EQ(later.available_version, NEWEST);
    EXPECT_EQ(later.first_seen, TODAY);
    EXPECT_EQ(later.days_remaining, 80);
    Json config = stored_config(root);
    EXPECT_EQ(config["update_target_version"], NEWEST);
    EXPECT_EQ(config["update_first_seen"], "2026-09-01");
    EXPECT_EQ(config["update_last_attempt_date"], "2026-09-11");
}

TEST_F(UpdateCheckTest, ASecondCallOnTheSameDayNeitherAsksNorWrites) {
    for (const bool first_succeeds : {true, false}) {
        SCOPED_TRACE(first_succeeds ? "after a success" : "after a failure");
        // A folder for each round, because the attempt date stored by the first round would
        // suppress the request in the second.
        TempFolder folder;
        const auto check_here = [&] {
            return check_for_updates(folder.path(), CURRENT, TODAY, 2.0, transport_to(server, "/version.json"));
        };
        if (first_succeeds) publish(manifest(NEWER));
        else server.route("/version.json", HttpResponse::error(503));
        const UpdateState first = check_here();
        // The server is shared by both rounds, so the count is compared with this reading and not
        // with a fixed number.
        const std::size_t requests = server.request_count();
        const std::string file = test::read_file(folder / "config.json");
        const auto written = std::filesystem::last_write_time(folder / "config.json");

        // A changed manifest makes an unwanted second request visible in the returned version as
        // well.
        publish(manifest(NEWEST));
        const UpdateState again = check_here();

        EXPECT_EQ(server.request_count(), requests);
        EXPECT_EQ(test::read_file(folder / "config.json"), file);
        // The time of writing also reveals a file rewritten with the same content.
        EXPECT_EQ(std::filesystem::last_write_time(folder / "config.json"), written);
        // The second state comes from the file. It matches the first except for the two fields
        // that describe an online check made by this very call, so an error from the first call is
        // not reported again.
        UpdateState expected = first;
        expected.checked_online = false;
        expected.check_error = "";
        EXPECT_EQ(again, expected);
    }
}

TEST_F(UpdateCheckTest, WithoutAConfigurationFileItIsCreatedWithTheDefaults) {
    publish(manifest(NEWER));
    check();

    Json config = stored_config(root);
    std::vector<std::string> keys;
    for (const auto& [key, value] : config.items()) keys.push_back(key);
    // Comparing vectors checks the order of the keys too. It is not alphabetical, so the test
    // relies on Json keeping the order of the file.
    EXPECT_EQ(keys, (std::vector<std::string>{"feed_urls", "keywords", "request_timeout_seconds",
                                              "update_last_attempt_date", "update_first_seen", "update_target_version",
                                              "update_download_url", "update_last_success_date", "update_last_error"}));
    EXPECT_EQ(config["feed_urls"], Json::array({std::string(DEFAULT_FEED_URL)}));
    EXPECT_EQ(config["keywords"], Json(DEFAULT_KEYWORDS));
    EXPECT_EQ(config["request_timeout_seconds"], 20);
    EXPECT_EQ(config["update_target_version"], NEWER);
}

TEST_F(UpdateCheckTest, SendsAGetWithOnlyItsUserAgentAndFollowsRedirects) {
    // The first redirect has a relative target and the second an absolute one, so both forms are
    // followed. With the final address that makes three requests.
    server.route("/old/version.json", HttpResponse::redirect(301, "/moved"));
    server.route("/moved", HttpResponse::redirect(302, server.url("/version.json")));
    publish(manifest(NEWER));

    EXPECT_TRUE(check(TODAY, "/old/version.json").checked_online);

    const std::vector<HttpRequest> requests = server.requests();
    // Stops the test here on a mismatch, since back() on an empty list would be undefined.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests.back().target, "/version.json");
    for (const HttpRequest& request : requests) {
        EXPECT_EQ(request.method, "GET");
        std::vector<std::string> names;
        for (const auto& header : request.headers) names.push_back(header.name);
        // The exact list also rules out headers that libcurl adds by itself, such as Accept.
        EXPECT_EQ(names, (std::vector<std::string>{"Host", "User-Agent"}));
        EXPECT_EQ(request.header("User-Agent"), "Tidenbrief/" + CURRENT);
    }
}

// Each failure is recorded with its kind; a failure changes neither the
// keys of the update policy nor the day of the last success, and the state
// still reports the known newer version and its passed deadline.
TEST_F(UpdateCheckTest, RecordsEachFailureAndKeepsTheKnownState) {
    if (!test::loopback_tls_available()) {
        GTEST_SKIP() << "the loopback server has no TLS in this build";
    }
    // Declared outside the cases because the certificate case refers to it when it is run.
    LoopbackHttpServer https_server(test::Transport::https);
    // Returns a function that sets the route when its case runs and not while the table is built.
    // All cases can therefore use the same path one after another, each replacing the previous
    // response.
    const auto answer = [](HttpResponse response) {
        return [response](LoopbackHttpServer& on) {
            on.route("/version.json", response);
            return on.url("/version.json");
        };
    };
    // Builds a valid answer that pauses for 5 s, well beyond the limit of 1.0 used below. With 0
    // the pause comes before the first byte of the response; with 3 it comes after the headers and
    // three bytes of the body.
    const auto stalled = [](std::size_t after_bytes) {
        HttpResponse response = HttpResponse::ok(manifest(NEWEST), "application/json");
        // The length of the status line and headers including the blank line, whose "\r\n\r\n"
        // accounts for the 4.
        const std::size_t head = response.serialize().find("\r\n\r\n") + 4;
        response.pauses = {{after_bytes == 0 ? 0 : head + after_bytes, std::chrono::milliseconds(5s)}};
        return response;
    };
    // One row for each failure. kind is the prefix expected in the recorded error, and an empty
    // message leaves the text behind that prefix unchecked.
    const struct {
        std::string what;
        std::function<std::string(LoopbackHttpServer&)> serve;  // returns the address to ask
        std::string kind;
        std::string message;  // checked when not empty
    } cases[] = {
        {"status 404", answer(HttpResponse::error(404)), "HttpStatusFehler", "HTTP-Status 404 (Not Found)"},
        {"an array", answer(HttpResponse::ok("[\"2026.12.01.1\"]")), "UngueltigerWert",
         "Die Online-Versionsdatei besitzt ein ungültiges Format."},
        {"a string", answer(HttpResponse::ok("\"2026.12.01.1\"")), "UngueltigerWert",
         "Die Online-Versionsdatei besitzt ein ungültiges Format."},
        {"an empty object", answer(HttpResponse::ok("{}")), "UngueltigerWert",
         "Die Online-Versionsdatei enthält keine Versionsnummer."},
        {"a blank version", answer(HttpResponse::ok(manifest("  "))), "UngueltigerWert",
         "Die Online-Versionsdatei enthält keine Versionsnummer."},
        {"a byte-order mark", answer(HttpResponse::ok("\xEF\xBB\xBF" + manifest(NEWEST))), "UngueltigesJson", ""},
        {"invalid UTF-8", answer(HttpResponse::ok("{\"version\": \"2026.12.01.1\", \"x\": \"\xC3\x28\"}")),
         "UngueltigesUtf8", ""},
        {"no JSON", answer(HttpResponse::ok("version=2026.12.01.1")), "UngueltigesJson", ""},
        {"a redirect loop", answer(HttpResponse::redirect(302, "/version.json")), "Weiterleitungsfehler", ""},
        {"a redirect to ftp", answer(HttpResponse::redirect(302, "ftp://127.0.0.1/version.json")),
         "Weiterleitungsfehler", ""},
        {"a closed port",
         [](LoopbackHttpServer&) {
             // Starting a server and stopping it yields a port that was just free, so the
             // connection is refused. The address is taken while the server still runs.
             LoopbackHttpServer closed;
             const std::string url = closed.url("/version.json");
             closed.stop();
             return url;
         },
         "Netzwerkfehler", ""},
        {"a self-signed certificate",
         [&](LoopbackHttpServer&) { return answer(HttpResponse::ok(manifest(NEWEST)))(https_server); },
         "Zertifikatfehler", ""},
        {"no answer", answer(stalled(0)), "Zeitueberschreitung", ""},
        {"a stall within the body", answer(stalled(3)), "Zeitueberschreitung", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // The last attempt was the day before, so a new check is due. From 2026-05-01 to
        // 2026-09-01 are 123 days, more than the 90 of the period, which is why 0 days and a
        // required update are expected below.
        save_config(folder.path(), {{"update_target_version", NEWER},
                                    {"update_first_seen", "2026-05-01"},
                                    {"update_download_url", DOWNLOAD},
                                    {"update_last_attempt_date", "2026-08-31"},
                                    {"update_last_success_date", "2026-08-30"}});
        // Called before the clock starts, so setting up the route or a server does not count
        // towards the time.
        const std::string url = c.serve(server);
        const auto started = std::chrono::steady_clock::now();

        // The address is set directly instead of through transport_to, because some cases ask a
        // server other than the fixture's.
        const UpdateState state = check_for_updates(folder.path(), CURRENT, TODAY, 1.0, [&](ManifestRequest request) {
            request.url = url;
            return fetch_manifest(request);
        });

        // Lies between the limit of 1.0 and the pause of 5 s: the check has to give up by itself
        // and not wait for the stalled answer to end.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
        const std::string error = stored_config(folder).value("update_last_error", "");
        EXPECT_TRUE(error.starts_with(c.kind + ": ")) << error;
        if (!c.message.empty()) {
            EXPECT_EQ(error, c.kind + ": " + c.message);
        }
        EXPECT_EQ(state.check_error, error);
        EXPECT_FALSE(state.checked_online);
        EXPECT_EQ(state.available_version, NEWER);
        EXPECT_EQ(state.days_remaining, 0);
        EXPECT_TRUE(state.required);
        Json config = stored_config(folder);
        EXPECT_EQ(config["update_target_version"], NEWER);
        EXPECT_EQ(config["update_first_seen"], "2026-05-01");
        EXPECT_EQ(config["update_download_url"], DOWNLOAD);
        // The attempt date moves on even after a failure, which is what keeps a second call on
        // that day from asking again.
        EXPECT_EQ(config["update_last_attempt_date"], "2026-09-01");
        EXPECT_EQ(config["update_last_success_date"], "2026-08-30");
    }
}

TEST_F(UpdateCheckTest, AFeedListSavedDuringTheRequestSurvivesTheCheck) {
    store({{"feed_urls", {"https://alt.example/feed.xml"}}, {"keywords", {"Tessholm"}}});
    // Two promises fix the order of the threads: the request arrives, the window thread saves, and
    // then the server answers. A promise can be set once, so the handler must run for a single
    // request.
    std::promise<void> request_arrived;
    std::promise<void> saved;
    std::future<void> saved_signal = saved.get_future();
    // The window thread saves its keys while the check waits for the answer;
    // it would block here if the check held the lock during the request.
    std::thread window([&] {
        request_arrived.get_future().wait();
        // The lock spans loading, changing and saving, so no other holder of the lock can write in
        // between and have its keys overwritten.
        const std::lock_guard lock(config_lock());
        Json config = load_config(root.path());
        config["feed_urls"] = {"https://neu.example/feed.xml"};
        config["keywords"] = {"Tessholm", "Utersand"};
        save_config(root.path(), config);
        saved.set_value();
    });
    server.route("/version.json", [&](const HttpRequest&) {
        request_arrived.set_value();
        // The wait is bounded. If the check held the lock, this would fail after 5 s, the answer
        // would still go out, and the window thread could finish once the lock was released.
        EXPECT_EQ(saved_signal.wait_for(5s), std::future_status::ready);
        return HttpResponse::ok(manifest(NEWER));
    });

    // The limit of 10.0 exceeds the handler's 5 s, so a blocked save is reported by the handler's
    // expectation and not hidden behind a request timeout.
    const UpdateState state =
        check_for_updates(root.path(), CURRENT, TODAY, 10.0, transport_to(server, "/version.json"));
    window.join();

    EXPECT_TRUE(state.checked_online);
    Json config = stored_config(root);
    // The new feed list and the new target version can both be in the file only if the check adds
    // its keys to the file as it stands after the answer, and not to a copy loaded before the
    // request.
    EXPECT_EQ(config["feed_urls"], Json::array({"https://neu.example/feed.xml"}));
    EXPECT_EQ(config["keywords"], Json::array({"Tessholm", "Utersand"}));
    EXPECT_EQ(config["update_target_version"], NEWER);
}

#ifndef _WIN32
constexpr bool FILE_SIZE_LIMITS = true;

// Limits the size of every file this process writes; a larger write fails
// with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uintmax_t bytes) {
        // The signal is ignored before the limit is lowered, so no write can meet the limit while
        // SIGXFSZ still ends the process.
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Only the soft limit goes down. The hard limit stays as it was, which lets an
        // unprivileged process raise the soft one again.
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    // Undoes the constructor in reverse order: the limit is lifted first, and the signal gets its
    // old handler once it can no longer be raised by the lowered limit.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    // A copy would restore the limit when it is destroyed, while the original is still meant to
    // hold it down.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = SIG_DFL;
};
#else
// Windows has no limit on the size of the files a process writes.
constexpr bool FILE_SIZE_LIMITS = false;

// The tests skip themselves at run time, so their bodies are still compiled on Windows and need a
// type of this name.
struct FileSizeLimit {
    explicit FileSizeLimit(std::uintmax_t) {}
};
#endif

TEST_F(UpdateCheckTest, AFailedWriteOfTheOutcomeIsRecordedAsTheFailure) {
    if (!FILE_SIZE_LIMITS) {
        GTEST_SKIP() << "Windows has no file size limit (setrlimit) to make a write fail";
    }
    store({{"feed_urls", {"https://inselbote.example/feed.xml"}}});
    // The limit is set relative to the stored file, so the test does not depend on how Json
    // formats it.
    const std::uintmax_t size = std::filesystem::file_size(root / "config.json");
    // The success would store this long address; the record of the failure fits below the limit.
    publish(manifest(NEWER, "https://downloads.tessholm.example/" + std::string(4000, 'x')));

    UpdateState state;
    {
        // Leaves room for 1000 more bytes: too few for the 4000 characters of the address, enough
        // for the date and the error. The limit applies to the whole process, so the block ends it
        // before the results are checked and reported.
        const FileSizeLimit limit(size + 1000);
        state = check();
    }

    Json config = stored_config(root);
    const std::string error = config.value("update_last_error", "");
    EXPECT_TRUE(error.starts_with("Schreibfehler: ")) << error;
    EXPECT_EQ(state.check_error, error);
    EXPECT_FALSE(state.checked_online);
    // The newer version was received but could not be saved, so the state does not report it. It
    // agrees with the file, which has no target version.
    EXPECT_EQ(state.available_version, "");
    EXPECT_EQ(config["update_last_attempt_date"], "2026-09-01");
    EXPECT_FALSE(config.contains("update_last_success_date"));
    EXPECT_FALSE(config.contains("update_target_version"));
    // The feed list is intact, so the failed attempt at saving did not damage the existing file.
    EXPECT_EQ(config["feed_urls"], Json::array({"https://inselbote.example/feed.xml"}));
}

TEST_F(UpdateCheckTest, WhenNothingCanBeWrittenTheStateIsReturnedAllTheSame) {
    if (!FILE_SIZE_LIMITS) {
        GTEST_SKIP() << "Windows has no file size limit (setrlimit) to make a write fail";
    }
    store({{"update_target_version", NEWER}, {"update_first_seen", "2026-08-01"}});
    const std::string before = test::read_file(root / "config.json");
    publish(manifest(NEWEST));

    UpdateState state;
    {
        // With a single byte allowed, neither the outcome nor the record of the failure can be
        // written. The error can then be seen in the returned state alone.
        const FileSizeLimit limit(1);
        state = check();
    }

    EXPECT_TRUE(state.check_error.starts_with("Schreibfehler: ")) << state.check_error;
    EXPECT_FALSE(state.checked_online);
    // NEWER comes from the stored file; NEWEST was answered by the server but could not be saved.
    EXPECT_EQ(state.available_version, NEWER);
    // 31 days have passed since 2026-08-01, which leaves 90 - 31 = 59.
    EXPECT_EQ(state.days_remaining, 59);
    // Equal content means that saving must not empty or shorten the old file before the new
    // content is completely written.
    EXPECT_EQ(test::read_file(root / "config.json"), before);
}

// An unusable config.json could not record the outcome without being
// replaced, so no check is made: the state stored in it still counts.
TEST_F(UpdateCheckTest, AnUnusableConfigurationIsNeitherCheckedOnlineNorWritten) {
    publish(manifest(NEWEST));
    // feed_urls is a string where the other tests store a list, which makes the configuration
    // unusable, while the update keys remain readable. The text is written as it is, without
    // save_config, so that it can be compared byte for byte.
    const std::string content = R"({"feed_urls": "https://inselbote.example/feed.xml", "update_target_version": ")" +
                                NEWER + R"(", "update_first_seen": "2026-08-01"})";
    test::write_file(root / "config.json", content);

    const UpdateState state = check();

    // The published NEWEST must not be asked for at all, so the version and the 59 days below can
    // come only from the file.
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_EQ(test::read_file(root / "config.json"), content);
    EXPECT_FALSE(state.checked_online);
    EXPECT_EQ(state.check_error, "");
    EXPECT_EQ(state.available_version, NEWER);
    EXPECT_EQ(state.days_remaining, 59);
}

}  // namespace
}  // namespace tessholm
