// The libcurl transport of the online check. libcurl follows the redirects
// itself here (bounded); our own poll loop over a multi handle enforces the
// limit for each wait for data, which libcurl has no option for. Every call
// uses fresh handles, so no connection or cookie survives it.
#include "tessholm/update/manifest_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>

namespace tessholm {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long MAX_REDIRECTS = 10;
// How often the poll loop looks at the clock while nothing arrives.
constexpr int POLL_INTERVAL_MS = 50;

// State shared with libcurl's callbacks during one request.
struct Transfer {
    CURL* easy = nullptr;
    std::string status_line;  // of the latest response, without CR LF
    std::string body;
    bool body_refused = false;  // the final status is no success, so its body is not read
    // Set once a connection stands and the request is about to be sent; from
    // then on the server must send something within the limit.
    std::optional<Clock::time_point> last_activity;
};

// Owns the handles of one request and releases them in the order libcurl needs.
struct CurlHandles {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    bool attached = false;

    CurlHandles() = default;
    CurlHandles(const CurlHandles&) = delete;
    CurlHandles& operator=(const CurlHandles&) = delete;
    ~CurlHandles() {
        if (attached) curl_multi_remove_handle(multi, easy);
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

bool is_success(long status) { return status >= 200 && status <= 299; }

// Text from the network or libcurl, safe to store: printable ASCII, every other byte as "?".
std::string printable_ascii(std::string_view text) {
    std::string result;
    for (char c : text) result += (c >= 0x20 && c < 0x7F) ? c : '?';
    return result;
}

void ensure_curl_initialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw UpdateCheckError(NETWORK_FAILURE, "Die HTTP-Bibliothek konnte nicht initialisiert werden.");
    });
}

int on_connected(void* user, char*, char*, int, int) {
    static_cast<Transfer*>(user)->last_activity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.last_activity = Clock::now();
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) transfer.status_line = line;
    return size * count;
}

std::size_t on_body_data(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.last_activity = Clock::now();
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (!is_success(status)) {
        // The body of a failure status is never used; stop the transfer here.
        transfer.body_refused = true;
        return 0;
    }
    transfer.body.append(data, size * count);
    return size * count;
}

template <typename Value>
void set_option(CURL* easy, CURLoption option, Value value) {
    if (curl_easy_setopt(easy, option, value) != CURLE_OK)
        throw UpdateCheckError(NETWORK_FAILURE, "Die HTTP-Anfrage konnte nicht vorbereitet werden (libcurl-Option " +
                                                    std::to_string(static_cast<int>(option)) + ").");
}

void configure(CurlHandles& handles, const ManifestRequest& request, Transfer& transfer, char* error_buffer) {
    // An empty "Accept:" removes libcurl's default header: User-Agent is our only one.
    handles.headers = curl_slist_append(nullptr, "Accept:");
    if (handles.headers == nullptr)
        throw UpdateCheckError(NETWORK_FAILURE, "Die HTTP-Anfrage konnte nicht vorbereitet werden.");

    const long timeout_ms = std::max(1L, static_cast<long>(std::ceil(request.timeout_seconds * 1000.0)));
    CURL* easy = handles.easy;
    set_option(easy, CURLOPT_ERRORBUFFER, error_buffer);
    set_option(easy, CURLOPT_URL, request.url.c_str());
    set_option(easy, CURLOPT_HTTPGET, 1L);
    set_option(easy, CURLOPT_USERAGENT, request.user_agent.c_str());
    set_option(easy, CURLOPT_HTTPHEADER, handles.headers);
    // HTTP/1.1 carries the reason phrase that a status failure reports.
    set_option(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set_option(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    set_option(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set_option(easy, CURLOPT_FOLLOWLOCATION, 1L);
    set_option(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    set_option(easy, CURLOPT_FORBID_REUSE, 1L);
    // The program's only configuration is its own file: no proxy from the environment.
    set_option(easy, CURLOPT_PROXY, "");
    set_option(easy, CURLOPT_NOSIGNAL, 1L);
    set_option(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
#ifdef _WIN32
    set_option(easy, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    set_option(easy, CURLOPT_PREREQFUNCTION, &on_connected);
    set_option(easy, CURLOPT_PREREQDATA, &transfer);
    set_option(easy, CURLOPT_HEADERFUNCTION, &on_header_line);
    set_option(easy, CURLOPT_HEADERDATA, &transfer);
    set_option(easy, CURLOPT_WRITEFUNCTION, &on_body_data);
    set_option(easy, CURLOPT_WRITEDATA, &transfer);
}

// "HTTP-Status 404 (Not Found)"; without the parentheses when the server sent no reason phrase.
std::string status_message(long status, std::string_view status_line) {
    std::string message = "HTTP-Status " + std::to_string(status);
    // The status line is "HTTP/1.1 404 Not Found": the reason follows the second blank.
    const std::size_t code_start = status_line.find(' ');
    const std::size_t reason_start =
        code_start == std::string_view::npos ? code_start : status_line.find(' ', code_start + 1);
    if (reason_start != std::string_view::npos) {
        std::string_view reason = status_line.substr(reason_start + 1);
        while (!reason.empty() && (reason.front() == ' ' || reason.front() == '\t')) reason.remove_prefix(1);
        while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\t')) reason.remove_suffix(1);
        if (!reason.empty()) message += " (" + printable_ascii(reason) + ")";
    }
    return message;
}

[[noreturn]] void fail_with(CURLcode result, const char* error_buffer) {
    const std::string detail =
        " (" + printable_ascii(error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(result)) + ")";
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT:  // only the connect phase has a libcurl time limit
            throw UpdateCheckError(TIMEOUT_FAILURE, "Zeitüberschreitung beim Verbindungsaufbau" + detail);
        case CURLE_COULDNT_RESOLVE_HOST:
            throw UpdateCheckError(NETWORK_FAILURE, "Der Servername konnte nicht aufgelöst werden" + detail);
        case CURLE_COULDNT_CONNECT:
            throw UpdateCheckError(NETWORK_FAILURE, "Keine Verbindung zum Server möglich" + detail);
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            throw UpdateCheckError(CERTIFICATE_FAILURE, "Das Zertifikat des Servers wurde nicht anerkannt" + detail);
        case CURLE_TOO_MANY_REDIRECTS:
            throw UpdateCheckError(REDIRECT_FAILURE,
                                   "Mehr als " + std::to_string(MAX_REDIRECTS) + " Weiterleitungen" + detail);
        case CURLE_UNSUPPORTED_PROTOCOL:
            throw UpdateCheckError(REDIRECT_FAILURE, "Weiterleitung auf ein nicht erlaubtes Protokoll" + detail);
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            throw UpdateCheckError(NETWORK_FAILURE, "Die Verbindung brach vor dem Ende der Antwort ab" + detail);
        default:
            throw UpdateCheckError(NETWORK_FAILURE, "Die Anfrage ist fehlgeschlagen" + detail);
    }
}

}  // namespace

UpdateCheckError::UpdateCheckError(std::string_view kind, const std::string& message)
    : std::runtime_error(message), kind_(kind) {}

std::string UpdateCheckError::error_text() const { return kind_ + ": " + what(); }

std::string fetch_manifest(const ManifestRequest& request) {
    ensure_curl_initialised();
    CurlHandles handles;
    if (handles.easy == nullptr || handles.multi == nullptr)
        throw UpdateCheckError(NETWORK_FAILURE, "Die HTTP-Anfrage konnte nicht vorbereitet werden.");
    Transfer transfer;
    transfer.easy = handles.easy;
    char error_buffer[CURL_ERROR_SIZE] = {};
    configure(handles, request, transfer, error_buffer);
    if (curl_multi_add_handle(handles.multi, handles.easy) != CURLM_OK)
        throw UpdateCheckError(NETWORK_FAILURE, "Die HTTP-Anfrage konnte nicht vorbereitet werden.");
    handles.attached = true;

    const auto wait_limit = std::chrono::duration<double>(request.timeout_seconds);
    for (;;) {
        int running = 0;
        if (const CURLMcode code = curl_multi_perform(handles.multi, &running); code != CURLM_OK)
            throw UpdateCheckError(NETWORK_FAILURE,
                                   std::string("Die Anfrage ist fehlgeschlagen (") + curl_multi_strerror(code) + ")");
        if (running == 0) break;
        if (transfer.last_activity && Clock::now() - *transfer.last_activity >= wait_limit)
            throw UpdateCheckError(TIMEOUT_FAILURE, "Zeitüberschreitung beim Warten auf Daten des Servers");
        curl_multi_poll(handles.multi, nullptr, 0, POLL_INTERVAL_MS, nullptr);
    }

    CURLcode result = CURLE_OK;
    int messages_left = 0;
    while (CURLMsg* message = curl_multi_info_read(handles.multi, &messages_left))
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && transfer.body_refused))
        fail_with(result, error_buffer);

    long status = 0;
    curl_easy_getinfo(handles.easy, CURLINFO_RESPONSE_CODE, &status);
    if (!is_success(status)) throw UpdateCheckError(HTTP_STATUS_FAILURE, status_message(status, transfer.status_line));
    return std::move(transfer.body);
}

const ManifestTransport& default_manifest_transport() {
    static const ManifestTransport transport = fetch_manifest;
    return transport;
}

}  // namespace tessholm
