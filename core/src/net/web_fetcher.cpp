// The web fetcher on libcurl. libcurl only performs single exchanges here:
// redirects are followed by our own loop, so that the rules for targets, loop
// protection and the final address are ours. Each exchange runs on a fresh
// easy handle and a fresh connection (no connection, DNS or cookie state
// survives a call), driven by our own poll loop, which enforces the limit for
// every wait for data.
#include "tessholm/net/web_fetcher.h"

#include "tessholm/text/ascii.h"
#include "uri_reference.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tessholm {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int MAX_VISITS_PER_TARGET = 4;
constexpr std::size_t MAX_DISTINCT_TARGETS = 10;
// How often the poll loop looks at the clock while nothing arrives.
constexpr int POLL_INTERVAL_MS = 50;

struct Response {
    long status = 0;
    std::string status_line;                                   // without CR LF
    std::vector<std::pair<std::string, std::string>> headers;  // of the final response, in order
    std::string body;                                          // only for a success status
};

// State shared with libcurl's callbacks during one exchange.
struct Exchange {
    CURL* easy = nullptr;
    Response response;
    bool body_refused = false;  // the status is not a success, so the body is not read
    Clock::time_point last_data;
};

// The multi handle of the calling thread. Keeping it between calls lets libcurl
// keep its parsed copy of the system's root certificates, which otherwise costs
// about 0.1 s of processor time for every HTTPS request. It keeps nothing else
// that a call could notice: connections are closed after each exchange and the
// DNS cache is switched off.
CURLM* multi_handle_of_this_thread() {
    struct MultiHandle {
        CURLM* handle = curl_multi_init();
        MultiHandle() = default;
        MultiHandle(const MultiHandle&) = delete;
        MultiHandle& operator=(const MultiHandle&) = delete;
        ~MultiHandle() { curl_multi_cleanup(handle); }
    };
    thread_local MultiHandle multi;
    return multi.handle;
}

// Owns the easy handle of one exchange and releases it in the order libcurl needs.
struct CurlTransfer {
    CURL* easy = curl_easy_init();
    CURLM* multi = multi_handle_of_this_thread();
    curl_slist* request_headers = nullptr;
    bool attached = false;

    CurlTransfer() = default;
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;
    ~CurlTransfer() {
        if (attached) {
            curl_multi_remove_handle(multi, easy);
        }
        curl_easy_cleanup(easy);
        curl_slist_free_all(request_headers);
    }
};

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

void ensure_curl_initialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw FetchError("Die HTTP-Bibliothek konnte nicht initialisiert werden");
        }
    });
}

// Fails unless the address can be sent exactly as it is.
void check_address(const std::string& url) {
    const UriReference parts = split_uri_reference(url);
    if (!parts.scheme || !(equals_ignoring_ascii_case(*parts.scheme, "http") ||
                           equals_ignoring_ascii_case(*parts.scheme, "https"))) {
        throw FetchError("Ungültige Adresse (nur http und https): " + url);
    }
    if (!parts.authority || host_of_authority(*parts.authority).empty()) {
        throw FetchError("Ungültige Adresse (ohne Host): " + url);
    }
    // Blanks and control characters nowhere; outside ASCII only in the host,
    // which libcurl converts to its international form.
    const bool unsendable = std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    }) || percent_encode_unsafe_bytes(parts.path) != parts.path ||
                            (parts.query && percent_encode_unsafe_bytes(*parts.query) != *parts.query);
    if (unsendable) {
        throw FetchError("Adresse enthält Leerzeichen, Steuerzeichen oder Nicht-ASCII-Zeichen");
    }
}

// The reason phrase of a status line as UTF-8: its bytes read as ISO-8859-1,
// control characters left out.
std::string reason_phrase(std::string_view status_line) {
    const std::size_t code_start = status_line.find(' ');
    if (code_start == std::string_view::npos) {
        return {};
    }
    const std::size_t reason_start = status_line.find(' ', code_start + 1);
    if (reason_start == std::string_view::npos) {
        return {};
    }
    std::string reason;
    for (char c : trim_blanks(status_line.substr(reason_start + 1))) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xA0) {
            reason += static_cast<char>(0xC0 | (byte >> 6));
            reason += static_cast<char>(0x80 | (byte & 0x3F));
        } else if (byte >= 0x20 && byte != 0x7F) {
            reason += c;
        }
    }
    return reason;
}

std::string status_message(const Response& response) {
    std::string message = "HTTP-Status " + std::to_string(response.status);
    const std::string reason = reason_phrase(response.status_line);
    if (!reason.empty()) {
        message += " (" + reason + ")";
    }
    return message;
}

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    exchange.last_data = Clock::now();
    const std::size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    auto& headers = exchange.response.headers;
    if (line.substr(0, 5) == "HTTP/") {
        // A new status line: an interim 1xx response's headers are forgotten.
        exchange.response.status_line = std::string(line);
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

std::size_t on_body_data(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    exchange.last_data = Clock::now();
    long status = 0;
    curl_easy_getinfo(exchange.easy, CURLINFO_RESPONSE_CODE, &status);
    if (!is_success(status)) {
        // Error pages and redirect bodies are never used; stop the transfer here.
        exchange.body_refused = true;
        return 0;
    }
    exchange.response.body.append(data, size * count);
    return size * count;
}

template <typename Value>
void set_option(CURL* easy, CURLoption option, Value value) {
    if (curl_easy_setopt(easy, option, value) != CURLE_OK) {
        throw FetchError("Die HTTP-Anfrage konnte nicht vorbereitet werden (libcurl-Option " +
                         std::to_string(static_cast<int>(option)) + ")");
    }
}

void configure(CurlTransfer& transfer, const std::string& url, int timeout_seconds, Exchange& exchange,
               char* error_buffer) {
    for (const std::string& header :
         {std::string("User-Agent: ") + FETCH_USER_AGENT, std::string("Accept: ") + FETCH_ACCEPT,
          std::string("Accept-Encoding: identity"), std::string("Connection: close")}) {
        curl_slist* extended = curl_slist_append(transfer.request_headers, header.c_str());
        if (extended == nullptr) {
            throw FetchError("Die HTTP-Anfrage konnte nicht vorbereitet werden");
        }
        transfer.request_headers = extended;
    }
    CURL* easy = transfer.easy;
    set_option(easy, CURLOPT_ERRORBUFFER, error_buffer);
    set_option(easy, CURLOPT_URL, url.c_str());
    set_option(easy, CURLOPT_PATH_AS_IS, 1L);
    set_option(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    set_option(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set_option(easy, CURLOPT_HTTPGET, 1L);
    set_option(easy, CURLOPT_HTTPHEADER, transfer.request_headers);
    // Credentials written into an address are never sent.
    set_option(easy, CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_NONE));
    set_option(easy, CURLOPT_FOLLOWLOCATION, 0L);
    set_option(easy, CURLOPT_FRESH_CONNECT, 1L);
    set_option(easy, CURLOPT_FORBID_REUSE, 1L);
    set_option(easy, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    // The program's only configuration is its own file: no proxy from the environment.
    set_option(easy, CURLOPT_PROXY, "");
    set_option(easy, CURLOPT_NOSIGNAL, 1L);
    set_option(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout_seconds) * 1000L);
    set_option(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    set_option(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (curl_version_info(CURLVERSION_NOW)->cainfo != nullptr) {
        // The system's bundle file alone: with a certificate folder beside it
        // libcurl would not keep the parsed roots between requests.
        set_option(easy, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
#ifdef _WIN32
    set_option(easy, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    set_option(easy, CURLOPT_HEADERFUNCTION, &on_header_line);
    set_option(easy, CURLOPT_HEADERDATA, &exchange);
    set_option(easy, CURLOPT_WRITEFUNCTION, &on_body_data);
    set_option(easy, CURLOPT_WRITEDATA, &exchange);
}

std::string detail_of(CURLcode result, const char* error_buffer) {
    return error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(result));
}

[[noreturn]] void fail_with(CURLcode result, const char* error_buffer, const std::string& url) {
    const UriReference parts = split_uri_reference(url);
    const std::string authority = parts.authority.value_or("");
    const std::string host(host_of_authority(authority));
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT:  // only the connect phase has a libcurl time limit
            throw FetchError("Zeitüberschreitung beim Verbindungsaufbau");
        case CURLE_COULDNT_RESOLVE_HOST:
            throw FetchError("Host nicht gefunden: " + host);
        case CURLE_COULDNT_CONNECT:
            throw FetchError("Verbindung zu " + authority.substr(authority.rfind('@') + 1) + " nicht möglich");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            throw FetchError("Zertifikat des Servers konnte nicht geprüft werden: " + detail_of(result, error_buffer));
        case CURLE_SSL_CONNECT_ERROR:
            throw FetchError("TLS-Verbindung fehlgeschlagen: " + detail_of(result, error_buffer));
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            throw FetchError("Verbindung abgebrochen, bevor die Antwort vollständig war");
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            throw FetchError("Ungültige Adresse: " + url);
        case CURLE_WEIRD_SERVER_REPLY:
            throw FetchError("Ungültige Antwort des Servers: " + detail_of(result, error_buffer));
        default:
            throw FetchError("Abruf fehlgeschlagen: " + detail_of(result, error_buffer));
    }
}

// One GET exchange without following redirects.
Response exchange_once(const std::string& url, int timeout_seconds) {
    CurlTransfer transfer;
    if (transfer.easy == nullptr || transfer.multi == nullptr) {
        throw FetchError("Die HTTP-Anfrage konnte nicht vorbereitet werden");
    }
    Exchange exchange;
    exchange.easy = transfer.easy;
    char error_buffer[CURL_ERROR_SIZE] = {};
    configure(transfer, url, timeout_seconds, exchange, error_buffer);
    if (curl_multi_add_handle(transfer.multi, transfer.easy) != CURLM_OK) {
        throw FetchError("Die HTTP-Anfrage konnte nicht vorbereitet werden");
    }
    transfer.attached = true;

    const Clock::time_point started = Clock::now();
    exchange.last_data = started;
    const auto wait_limit = std::chrono::seconds(timeout_seconds);
    for (;;) {
        int running = 0;
        if (const CURLMcode code = curl_multi_perform(transfer.multi, &running); code != CURLM_OK) {
            throw FetchError(std::string("Abruf fehlgeschlagen: ") + curl_multi_strerror(code));
        }
        if (running == 0) {
            break;
        }
        // Once connected (TLS included), the server must send something within the limit.
        curl_off_t connected_after_us = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_PRETRANSFER_TIME_T, &connected_after_us);
        if (connected_after_us > 0) {
            const Clock::time_point connected = started + std::chrono::microseconds(connected_after_us);
            if (Clock::now() - std::max(connected, exchange.last_data) >= wait_limit) {
                throw FetchError("Zeitüberschreitung beim Warten auf Daten");
            }
        }
        // After connecting, libcurl waits only for the server's bytes: any event
        // on its sockets means data arrived, even bytes that do not yet make up
        // a whole header line and therefore reach no callback.
        int events = 0;
        curl_multi_poll(transfer.multi, nullptr, 0, POLL_INTERVAL_MS, &events);
        if (events > 0) {
            exchange.last_data = Clock::now();
        }
    }

    CURLcode result = CURLE_OK;
    int messages_left = 0;
    while (CURLMsg* message = curl_multi_info_read(transfer.multi, &messages_left)) {
        if (message->msg == CURLMSG_DONE) {
            result = message->data.result;
        }
    }
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && exchange.body_refused)) {
        fail_with(result, error_buffer, url);
    }
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &exchange.response.status);
    return std::move(exchange.response);
}

// The redirect target a response names: the first Location header, else the first URI header.
std::optional<std::string> redirect_target(const Response& response) {
    for (const char* name : {"Location", "URI"}) {
        for (const auto& [header, value] : response.headers) {
            if (equals_ignoring_ascii_case(header, name)) {
                return value;
            }
        }
    }
    return std::nullopt;
}

// The address a redirect leads to, made sendable and resolved against the current one.
std::string follow_target(const std::string& current_url, const std::string& target) {
    const std::string encoded = percent_encode_unsafe_bytes(target);
    const UriReference parts = split_uri_reference(encoded);
    if (parts.scheme && !equals_ignoring_ascii_case(*parts.scheme, "http") &&
        !equals_ignoring_ascii_case(*parts.scheme, "https")) {
        throw FetchError("Weiterleitung auf unzulässiges Schema: " + encoded);
    }
    UriReference next = split_uri_reference(parts.scheme ? encoded : resolve_reference(current_url, encoded));
    if (next.authority && next.path.empty()) {
        next.path.push_back('/');
    }
    return compose_uri(next);
}

}  // namespace

FetchedBody fetch_bytes(std::string_view url, int timeout_seconds) {
    ensure_curl_initialised();
    std::string current(url);
    check_address(current);
    std::map<std::string, int> visits_of_target;
    for (;;) {
        Response response = exchange_once(current, timeout_seconds);
        if (is_success(response.status)) {
            return {std::move(response.body), std::move(current)};
        }
        const std::optional<std::string> target = is_redirect(response.status) ? redirect_target(response)
                                                                                 : std::nullopt;
        if (!target) {
            throw FetchError(status_message(response));
        }
        std::string next = follow_target(current, *target);
        const auto known = visits_of_target.find(next);
        if ((known != visits_of_target.end() && known->second >= MAX_VISITS_PER_TARGET) ||
            visits_of_target.size() >= MAX_DISTINCT_TARGETS) {
            throw FetchError("Zu viele Weiterleitungen");
        }
        ++visits_of_target[next];
        check_address(next);
        current = std::move(next);
    }
}

}  // namespace tessholm
