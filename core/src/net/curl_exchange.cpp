// One GET exchange on libcurl's multi interface: a fresh easy handle, the
// options the caller asked for, and our own poll loop, which watches the time
// since the server last sent something.
#include "tessholm/net/curl_exchange.h"

#include "content_decoding.h"
#include "tessholm/net/http_status.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tessholm {

namespace {

using Clock = std::chrono::steady_clock;

// How often the poll loop looks at the clock while nothing arrives.
constexpr int POLL_INTERVAL_MS = 50;

constexpr const char* NOT_PREPARED = "Die HTTP-Anfrage konnte nicht vorbereitet werden";

// A body as it arrives, in blocks that are never moved: a body grown as one
// string is copied at each doubling, and several large pages arriving at once
// would then each hold half as much again (bench/fetch_memory_bench.cpp,
// BM_FortySlowPagesOf15MiBOnFiveHosts). Joined once, block by block.
class BodyBlocks {
public:
    std::size_t size() const { return size_; }

    void append(std::string_view bytes) {
        size_ += bytes.size();
        // The first block grows as a string does, so that small bodies cost no more.
        if (blocks_.empty()) blocks_.emplace_back();
        while (!bytes.empty()) {
            if (blocks_.back().size() >= BLOCK_BYTES) {
                blocks_.emplace_back().reserve(BLOCK_BYTES);
                continue;
            }
            const std::size_t taken = std::min(BLOCK_BYTES - blocks_.back().size(), bytes.size());
            blocks_.back().append(bytes.substr(0, taken));
            bytes.remove_prefix(taken);
        }
    }

    // The whole body; each block is freed once copied.
    std::string join() {
        if (blocks_.size() <= 1) return blocks_.empty() ? std::string() : std::move(blocks_.front());
        std::string body;
        body.reserve(size_);
        for (std::string& block : blocks_) {
            body += block;
            std::string().swap(block);
        }
        blocks_.clear();
        return body;
    }

private:
    static constexpr std::size_t BLOCK_BYTES = std::size_t{1} << 20;
    std::vector<std::string> blocks_;
    std::size_t size_ = 0;
};

// State shared with libcurl's callbacks during one exchange.
struct Exchange {
    CURL* easy = nullptr;
    CurlResponse response;
    std::string status_line;    // of the latest response, without CR LF
    bool body_refused = false;  // the status is not a success, so the body is not read
    // Why a callback stopped the transfer, when it did so for a failure.
    std::optional<CurlExchangeError> stopped_by;
    std::size_t max_body_bytes = 0;
    bool decode_content = false;
    bool decoding_prepared = false;           // the final response's codings are known
    std::unique_ptr<ContentDecoder> decoder;  // when the body has codings to undo
    BodyBlocks body;                          // joined into response.body at the end
    // Set once a connection stands and the request is about to be sent; from
    // then on the server must send something within the limit.
    std::optional<Clock::time_point> last_activity;
    const StopSignal* stop = nullptr;
    char error_buffer[CURL_ERROR_SIZE] = {};
};

// Multi handles for requests that keep the parsed root certificates, lent to
// one exchange at a time. They keep nothing else that a call could notice:
// connections are closed after each exchange and the DNS cache is switched
// off. They belong to the process, not to the threads that use them: with
// MinGW the destructor of a thread-local object runs on memory already
// released. They are never cleaned up; the process's end frees them.
class CertificateRootHandles {
public:
    // An idle handle, or a new one; null when none could be made.
    CURLM* lend() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                CURLM* multi = idle_.back();
                idle_.pop_back();
                return multi;
            }
        }
        return curl_multi_init();
    }

    void give_back(CURLM* multi) {
        std::lock_guard lock(mutex_);
        idle_.push_back(multi);
    }

private:
    std::mutex mutex_;
    std::vector<CURLM*> idle_;  // as many as exchanges that ran at the same time
};

CertificateRootHandles& certificate_root_handles() {
    static auto* handles = new CertificateRootHandles;  // never destroyed: an exchange may end after exit began
    return *handles;
}

// Where an exchange's multi handle comes from, and so where it goes afterwards.
enum class MultiSource { own, connection_cache, certificate_roots };

MultiSource multi_source(const CurlRequest& request) {
    if (request.connections != nullptr && request.connections->multi_handle() != nullptr) {
        return MultiSource::connection_cache;
    }
    return request.keep_certificate_roots ? MultiSource::certificate_roots : MultiSource::own;
}

CURLM* take_multi_handle(const CurlRequest& request, MultiSource source) {
    switch (source) {
        case MultiSource::connection_cache: return static_cast<CURLM*>(request.connections->multi_handle());
        case MultiSource::certificate_roots: return certificate_root_handles().lend();
        case MultiSource::own: break;
    }
    return curl_multi_init();
}

// Owns the handles of one exchange and releases them in the order libcurl needs.
struct CurlTransfer {
    MultiSource source;
    CURL* easy = curl_easy_init();
    CURLM* multi;
    curl_slist* request_headers = nullptr;
    bool attached = false;

    explicit CurlTransfer(const CurlRequest& request)
        : source(multi_source(request)), multi(take_multi_handle(request, source)) {}
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;
    ~CurlTransfer() {
        if (attached) {
            curl_multi_remove_handle(multi, easy);
        }
        curl_easy_cleanup(easy);
        curl_slist_free_all(request_headers);
        // A lent handle goes back only once nothing of this exchange uses it.
        if (source == MultiSource::own) {
            curl_multi_cleanup(multi);
        } else if (source == MultiSource::certificate_roots && multi != nullptr) {
            certificate_root_handles().give_back(multi);
        }
    }
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The status line is "HTTP/1.1 404 Not Found": the reason follows the second blank.
std::string reason_phrase(std::string_view status_line) {
    const std::size_t code_start = status_line.find(' ');
    if (code_start == std::string_view::npos) {
        return {};
    }
    const std::size_t reason_start = status_line.find(' ', code_start + 1);
    if (reason_start == std::string_view::npos) {
        return {};
    }
    return std::string(trim_blanks(status_line.substr(reason_start + 1)));
}

void ensure_curl_initialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw CurlExchangeError(CurlFailure::setup, "Die HTTP-Bibliothek konnte nicht initialisiert werden");
        }
    });
}

int on_connected(void* user, char*, char*, int, int) {
    static_cast<Exchange*>(user)->last_activity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    exchange.last_activity = Clock::now();
    const std::size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    auto& headers = exchange.response.headers;
    if (line.substr(0, 5) == "HTTP/") {
        // A new status line: the headers of an interim or a followed response are forgotten.
        exchange.status_line = std::string(line);
        headers.clear();
    } else if (!line.empty() && is_blank(line.front())) {
        if (!headers.empty()) {  // an obsolete folded continuation line
            headers.back().second += " ";
            headers.back().second += trim_blanks(line);
        }
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        headers.emplace_back(std::string(trim_blanks(line.substr(0, colon))),
                             std::string(trim_blanks(line.substr(colon + 1))));
    }
    return length;
}

// The Content-Encoding headers of the final response are complete once its
// body begins. False when the body is in a coding we cannot undo.
bool prepare_decoding(Exchange& exchange) {
    if (!exchange.decode_content || exchange.decoding_prepared) return true;
    exchange.decoding_prepared = true;
    const std::vector<std::string> codings = content_codings(exchange.response.headers);
    if (const std::optional<std::string> unknown = unknown_content_coding(codings)) {
        exchange.stopped_by.emplace(CurlFailure::unknown_content_coding, *unknown);
        return false;
    }
    if (!codings.empty()) exchange.decoder = std::make_unique<ContentDecoder>(codings);
    return true;
}

// The codings of the final response, for a message: "gzip" or "deflate, gzip".
std::string codings_text(const Exchange& exchange) {
    std::string text;
    for (const std::string& coding : content_codings(exchange.response.headers)) {
        text += (text.empty() ? "" : ", ") + coding;
    }
    return text;
}

// Adds decoded bytes to the body; false once it would grow beyond the limit.
bool append_body(Exchange& exchange, std::string_view bytes) {
    if (exchange.max_body_bytes != 0 && exchange.body.size() + bytes.size() > exchange.max_body_bytes) {
        exchange.stopped_by.emplace(CurlFailure::body_too_large, "");
        return false;
    }
    exchange.body.append(bytes);
    return true;
}

std::size_t on_body_data(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    exchange.last_activity = Clock::now();
    long status = 0;
    curl_easy_getinfo(exchange.easy, CURLINFO_RESPONSE_CODE, &status);
    if (!is_success(status)) {
        // Error pages and redirect bodies are never used; stop the transfer here.
        exchange.body_refused = true;
        return 0;
    }
    const std::size_t bytes = size * count;
    if (!prepare_decoding(exchange)) return 0;
    if (!exchange.decoder) return append_body(exchange, std::string_view(data, bytes)) ? bytes : 0;
    const DecodeStatus decoded = exchange.decoder->decode(
        std::string_view(data, bytes), [&exchange](std::string_view piece) { return append_body(exchange, piece); });
    if (decoded == DecodeStatus::broken) {
        exchange.stopped_by.emplace(CurlFailure::broken_content_coding, codings_text(exchange));
    }
    return decoded == DecodeStatus::ok ? bytes : 0;
}

bool stop_requested(const Exchange& exchange) { return exchange.stop != nullptr && exchange.stop->stop_requested(); }

// libcurl asks this often while a transfer runs, also while it connects or
// waits; non-zero aborts the transfer.
int on_transfer_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return stop_requested(*static_cast<const Exchange*>(user)) ? 1 : 0;
}

template <typename Value>
void set_option(CURL* easy, CURLoption option, Value value) {
    if (curl_easy_setopt(easy, option, value) != CURLE_OK) {
        throw CurlExchangeError(CurlFailure::setup, std::string(NOT_PREPARED) + " (libcurl-Option " +
                                                        std::to_string(static_cast<int>(option)) + ")");
    }
}

void set_headers(CurlTransfer& transfer, const std::vector<std::string>& headers) {
    for (const std::string& header : headers) {
        curl_slist* extended = curl_slist_append(transfer.request_headers, header.c_str());
        if (extended == nullptr) {
            throw CurlExchangeError(CurlFailure::setup, NOT_PREPARED);
        }
        transfer.request_headers = extended;
    }
    set_option(transfer.easy, CURLOPT_HTTPHEADER, transfer.request_headers);
}

void set_redirects(CURL* easy, long max_redirects) {
    if (max_redirects == 0) {
        set_option(easy, CURLOPT_FOLLOWLOCATION, 0L);
        return;
    }
    set_option(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set_option(easy, CURLOPT_FOLLOWLOCATION, 1L);
    set_option(easy, CURLOPT_MAXREDIRS, max_redirects);
}

void set_connection(CURL* easy, const CurlRequest& request) {
    if (request.connections == nullptr) {
        set_option(easy, CURLOPT_FORBID_REUSE, 1L);
        if (request.keep_certificate_roots) {
            set_option(easy, CURLOPT_FRESH_CONNECT, 1L);
            set_option(easy, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
        }
    }
    // The program's only configuration is its own file: no proxy from the environment.
    set_option(easy, CURLOPT_PROXY, "");
    set_option(easy, CURLOPT_NOSIGNAL, 1L);
    set_option(easy, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
    set_option(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    set_option(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if ((request.keep_certificate_roots || request.connections != nullptr) &&
        curl_version_info(CURLVERSION_NOW)->cainfo != nullptr) {
        // The system's bundle file alone: with a certificate folder beside it
        // libcurl would not keep the parsed roots between requests.
        set_option(easy, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
#ifdef _WIN32
    set_option(easy, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
}

void configure(CurlTransfer& transfer, const CurlRequest& request, Exchange& exchange) {
    CURL* easy = transfer.easy;
    set_option(easy, CURLOPT_ERRORBUFFER, exchange.error_buffer);
    set_option(easy, CURLOPT_URL, request.url.c_str());
    if (request.address_as_given) {
        set_option(easy, CURLOPT_PATH_AS_IS, 1L);
        set_option(easy, CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_NONE));
    }
    set_option(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // HTTP/1.1 carries the reason phrase that a status failure reports.
    set_option(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    if (request.post_body) {
        set_option(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.post_body->size()));
        set_option(easy, CURLOPT_POSTFIELDS, request.post_body->data());
    } else {
        set_option(easy, CURLOPT_HTTPGET, 1L);
    }
    set_headers(transfer, request.headers);
    set_redirects(easy, request.max_redirects);
    set_connection(easy, request);
    set_option(easy, CURLOPT_PREREQFUNCTION, &on_connected);
    set_option(easy, CURLOPT_PREREQDATA, &exchange);
    set_option(easy, CURLOPT_HEADERFUNCTION, &on_header_line);
    set_option(easy, CURLOPT_HEADERDATA, &exchange);
    set_option(easy, CURLOPT_WRITEFUNCTION, &on_body_data);
    set_option(easy, CURLOPT_WRITEDATA, &exchange);
    if (request.stop != nullptr) {
        set_option(easy, CURLOPT_XFERINFOFUNCTION, &on_transfer_progress);
        set_option(easy, CURLOPT_XFERINFODATA, &exchange);
        set_option(easy, CURLOPT_NOPROGRESS, 0L);
    }
}

CurlFailure failure_of(CURLcode result) {
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT:  // only the connect phase has a libcurl time limit
            return CurlFailure::connect_timeout;
        case CURLE_COULDNT_RESOLVE_HOST: return CurlFailure::host_not_found;
        case CURLE_COULDNT_CONNECT: return CurlFailure::connection_refused;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return CurlFailure::certificate;
        case CURLE_SSL_CONNECT_ERROR: return CurlFailure::tls_handshake;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING: return CurlFailure::broken_off;
        case CURLE_URL_MALFORMAT: return CurlFailure::malformed_address;
        case CURLE_UNSUPPORTED_PROTOCOL: return CurlFailure::unsupported_protocol;
        case CURLE_WEIRD_SERVER_REPLY: return CurlFailure::weird_reply;
        case CURLE_TOO_MANY_REDIRECTS: return CurlFailure::too_many_redirects;
        case CURLE_ABORTED_BY_CALLBACK: return CurlFailure::stopped;
        default: return CurlFailure::other;
    }
}

// Drives the transfer until libcurl is done with it.
void run_to_completion(CurlTransfer& transfer, const CurlRequest& request, Exchange& exchange) {
    for (;;) {
        int running = 0;
        if (const CURLMcode code = curl_multi_perform(transfer.multi, &running); code != CURLM_OK) {
            throw CurlExchangeError(CurlFailure::other, curl_multi_strerror(code));
        }
        if (running == 0) {
            return;
        }
        // libcurl's progress callback may not come while nothing moves.
        if (stop_requested(exchange)) {
            throw CurlExchangeError(CurlFailure::stopped, "");
        }
        const Clock::time_point now = Clock::now();
        if (request.deadline && now >= *request.deadline) {
            throw CurlExchangeError(CurlFailure::total_timeout, "");
        }
        if (exchange.last_activity && now - *exchange.last_activity >= request.wait_limit) {
            throw CurlExchangeError(CurlFailure::wait_timeout, "");
        }
        int events = 0;
        curl_multi_poll(transfer.multi, nullptr, 0, POLL_INTERVAL_MS, &events);
        if (events > 0 && request.socket_events_are_data && exchange.last_activity) {
            exchange.last_activity = Clock::now();
        }
    }
}

// After the last byte of a successful response: an empty body still must not
// be in an unknown coding, and compressed data must have reached its end.
void finish_decoding(Exchange& exchange) {
    if (!prepare_decoding(exchange)) throw *exchange.stopped_by;
    if (exchange.decoder && exchange.decoder->finish() != DecodeStatus::ok) {
        throw CurlExchangeError(CurlFailure::broken_content_coding, codings_text(exchange));
    }
}

void check_result(const CurlTransfer& transfer, const Exchange& exchange) {
    CURLcode result = CURLE_OK;
    int messages_left = 0;
    while (CURLMsg* message = curl_multi_info_read(transfer.multi, &messages_left)) {
        if (message->msg == CURLMSG_DONE) {
            result = message->data.result;
        }
    }
    if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && exchange.body_refused)) {
        return;
    }
    if (result == CURLE_WRITE_ERROR && exchange.stopped_by) {
        throw *exchange.stopped_by;
    }
    const char* detail = exchange.error_buffer[0] != '\0' ? exchange.error_buffer : curl_easy_strerror(result);
    throw CurlExchangeError(failure_of(result), detail);
}

}  // namespace

ConnectionCache::ConnectionCache() {
    ensure_curl_initialised();
    multi_ = curl_multi_init();
}

ConnectionCache::~ConnectionCache() { curl_multi_cleanup(static_cast<CURLM*>(multi_)); }

CurlResponse perform_curl_exchange(const CurlRequest& request) {
    ensure_curl_initialised();
    CurlTransfer transfer(request);
    if (transfer.easy == nullptr || transfer.multi == nullptr) {
        throw CurlExchangeError(CurlFailure::setup, NOT_PREPARED);
    }
    Exchange exchange;
    exchange.easy = transfer.easy;
    exchange.max_body_bytes = request.max_body_bytes;
    exchange.decode_content = request.decode_content;
    exchange.stop = request.stop;
    configure(transfer, request, exchange);
    if (curl_multi_add_handle(transfer.multi, transfer.easy) != CURLM_OK) {
        throw CurlExchangeError(CurlFailure::setup, NOT_PREPARED);
    }
    transfer.attached = true;
    run_to_completion(transfer, request, exchange);
    check_result(transfer, exchange);
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &exchange.response.status);
    if (is_success(exchange.response.status)) {
        finish_decoding(exchange);
        exchange.response.body = exchange.body.join();
        exchange.response.body_was_decoded = exchange.decoder != nullptr;
    }
    exchange.response.reason = reason_phrase(exchange.status_line);
    return std::move(exchange.response);
}

}  // namespace tessholm
