/*
 * Runs a small HTTP/1.1 server on a loopback address that logs what it is asked and answers as a
 * test scripts it, down to pauses, cut connections and endless bodies. One thread accepts
 * connections and gives each its own worker, which reads a request, logs it, runs the route's
 * handler or the fallback, and sends the response, repeating this while both sides keep the
 * connection. A single mutex guards routes, log, open sockets and workers, and is not held while a
 * handler runs or bytes travel. stop() ends the acceptor first and then the workers.
 */
#include "loopback_http_server.h"

#include "socket_platform.h"

#if TESSHOLM_LOOPBACK_TLS
#include "test_certificate.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <csignal>
#else
// Declaring the type is enough for Connection to hold a pointer to it, so the class looks the same
// in both builds.
struct ssl_st;  // no TLS in this build: connections are always plain
using SSL = ssl_st;
#endif

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace tessholm::test {

namespace {

// Checked before each read of up to 4096 bytes, so a head can exceed it by part of one read before
// it is given up.
constexpr std::size_t MAX_REQUEST_HEAD_BYTES = 64 * 1024;
// A client that neither sends nor closes, or stops reading without closing,
// is given up after this long (so that no worker blocks for good).
constexpr int CLIENT_SILENCE_LIMIT_SECONDS = 30;
// After the response, the server waits this long for the client to close first.
constexpr int CLOSING_GRACE_MS = 1000;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter: tolower() is undefined for the negative values that char can take for
        // bytes above 127.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool has_header(const std::vector<HttpHeader>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const HttpHeader& header) { return equals_ignoring_case(header.name, name); });
}

// Only a header whose whole value is "keep-alive" counts; a list such as "keep-alive, Upgrade"
// does not.
bool keeps_connection(const std::vector<HttpHeader>& headers) {
    return std::any_of(headers.begin(), headers.end(), [](const HttpHeader& header) {
        return equals_ignoring_case(header.name, "Connection") && equals_ignoring_case(header.value, "keep-alive");
    });
}

// One chunk of chunked transfer coding; the chunk must not be empty.
void append_chunk(std::string& encoded, std::string_view chunk) {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string size;
    // Takes the hexadecimal digits from the last to the first: 300 gives c, 2, 1 and so "12c". A
    // size of 0 would give no digit at all, and the size line would be empty.
    for (std::size_t n = chunk.size(); n > 0; n /= 16) {
        size.insert(size.begin(), HEX_DIGITS[n % 16]);
    }
    encoded += size + "\r\n";
    encoded += chunk;
    encoded += "\r\n";
}

std::string chunked(std::string_view body, std::size_t chunk_size) {
    std::string encoded;
    // A chunk size of 0 would never move forward, so it counts as 1. Ten bytes in chunks of 4 go
    // out as 4, 4 and 2, then the closing chunk; an empty body is the closing chunk alone.
    const std::size_t step = std::max<std::size_t>(chunk_size, 1);
    for (std::size_t pos = 0; pos < body.size(); pos += step) append_chunk(encoded, body.substr(pos, step));
    encoded += "0\r\n\r\n";
    return encoded;
}

// One accepted connection, plain or TLS.
class Connection {
public:
    // Takes over the TLS session, which the destructor frees, but not the socket, which the worker
    // closes later. A null session means a plain connection.
    Connection(NativeSocket socket, SSL* ssl) : socket_(socket), ssl_(ssl) {}
#if TESSHOLM_LOOPBACK_TLS
    ~Connection() {
        if (ssl_ != nullptr) {
            SSL_free(ssl_);
        }
    }
#endif
    // A copy would free the same session twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool handshake() {
#if TESSHOLM_LOOPBACK_TLS
        if (ssl_ != nullptr) {
            SSL_set_fd(ssl_, static_cast<int>(socket_));
            const bool ok = SSL_accept(ssl_) == 1;
            // A failed handshake leaves entries in this thread's OpenSSL error queue, which a
            // later call could take for its own.
            ERR_clear_error();
            return ok;
        }
#endif
        return true;
    }

    // Bytes read, 0 at the end of the stream or on an error.
    std::size_t read(char* buffer, std::size_t size) {
#if TESSHOLM_LOOPBACK_TLS
        if (ssl_ != nullptr) {
            // SSL_read() takes an int, so the size is capped before the cast.
            const int count = SSL_read(ssl_, buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
            return count > 0 ? static_cast<std::size_t>(count) : 0;
        }
#endif
        return receive_bytes(socket_, buffer, size);
    }

    bool write(std::string_view data) {
        // One call may take only part of the data; the rest is sent in further rounds until
        // nothing is left or a call sends nothing.
        while (!data.empty()) {
            std::size_t written = 0;
#if TESSHOLM_LOOPBACK_TLS
            if (ssl_ != nullptr) {
                const int count =
                    SSL_write(ssl_, data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20)));
                written = count > 0 ? static_cast<std::size_t>(count) : 0;
            } else
#endif
            {
                written = send_bytes(socket_, data.data(), data.size());
            }
            if (written == 0) {
                return false;
            }
            data.remove_prefix(written);
        }
        return true;
    }

    // Ends our side, then lets the client close first, so that it reads an
    // orderly end of the stream and never a reset.
    void finish() {
#if TESSHOLM_LOOPBACK_TLS
        if (ssl_ != nullptr) {
            SSL_shutdown(ssl_);
        }
#endif
        shutdown_sending(socket_);
        char buffer[4096];
        // Also reads away what the client still sends, because closing a socket with unread data
        // can cause a reset. The time limit applies to each wait, not to the whole loop.
        while (wait_readable(socket_, CLOSING_GRACE_MS) && receive_bytes(socket_, buffer, sizeof buffer) > 0) {
        }
    }

private:
    NativeSocket socket_;
    SSL* ssl_;
};

// Reads up to the blank line that ends the head, then as many body bytes as Content-Length says,
// or none without that header. A closed connection, an oversized head, a malformed request line
// and a bad length all give nullopt, and the caller then drops the connection without an answer. A
// chunked request body is not decoded.
std::optional<HttpRequest> read_request(Connection& connection) {
    std::string raw;
    char buffer[4096];
    std::size_t head_end = 0;
    while ((head_end = raw.find("\r\n\r\n")) == std::string::npos) {
        if (raw.size() > MAX_REQUEST_HEAD_BYTES) {
            return std::nullopt;
        }
        const std::size_t count = connection.read(buffer, sizeof buffer);
        if (count == 0) {
            return std::nullopt;
        }
        raw.append(buffer, count);
    }

    HttpRequest request;
    // The views below point into raw, so they must not be used once reading the body makes raw
    // grow.
    const std::string_view head = std::string_view(raw).substr(0, head_end);
    // A request without headers has no line end within head; the whole of it is then the request
    // line, and the loop over the headers does not run.
    const std::size_t line_end = std::min(head.find("\r\n"), head.size());
    const std::string_view request_line = head.substr(0, line_end);
    const std::size_t first_space = request_line.find(' ');
    // When no first space was found, npos + 1 is 0 and the search starts over at the front; the
    // test that follows rejects the request all the same.
    const std::size_t second_space = request_line.find(' ', first_space + 1);
    if (first_space == std::string_view::npos || second_space == std::string_view::npos) {
        return std::nullopt;
    }
    request.method = std::string(request_line.substr(0, first_space));
    request.target = std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
    request.version = std::string(request_line.substr(second_space + 1));
    for (std::size_t pos = line_end + 2; pos < head.size();) {
        const std::size_t end = std::min(head.find("\r\n", pos), head.size());
        const std::string_view line = head.substr(pos, end - pos);
        const std::size_t colon = line.find(':');
        // A line without a colon is left out of the headers but remains visible in raw.
        if (colon != std::string_view::npos) {
            request.headers.push_back(
                {std::string(line.substr(0, colon)), std::string(trim_blanks(line.substr(colon + 1)))});
        }
        pos = end + 2;
    }

    std::size_t body_length = 0;
    if (const auto length = request.header("Content-Length")) {
        const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), body_length);
        // The whole value must be a number that fits: "12x", an empty value and "-1" are all
        // refused.
        if (error != std::errc() || end != length->data() + length->size()) {
            return std::nullopt;
        }
    }
    const std::size_t body_start = head_end + 4;
    while (raw.size() < body_start + body_length) {
        const std::size_t count = connection.read(buffer, sizeof buffer);
        if (count == 0) {
            return std::nullopt;
        }
        raw.append(buffer, count);
    }
    request.body = raw.substr(body_start, body_length);
    // Cuts off whatever came after the body. Such bytes are not kept for the next request, so a
    // client must wait for the response before it sends another on the same connection.
    raw.resize(body_start + body_length);
    request.raw = std::move(raw);
    return request;
}

// Sends the response as scripted. Nothing when the connection broke or the
// server stopped meanwhile; otherwise whether the connection stays open.
std::optional<bool> send_response(Connection& connection, const HttpRequest& request, const HttpResponse& response,
                                  const std::function<bool(std::chrono::milliseconds)>& pause) {
    // A streamed body is sent as it is produced, one chunk a piece, so it can be far larger than
    // memory; an empty piece ends it. The scripted pauses and close_after_bytes play no part here,
    // and the connection is closed afterwards.
    if (response.streamed_body) {
        if (!connection.write(response.serialize_head())) return std::nullopt;
        // A write fails when the client went away or stop() cut the connection.
        for (std::string piece = response.streamed_body(); !piece.empty(); piece = response.streamed_body()) {
            std::string chunk;
            append_chunk(chunk, piece);
            if (!connection.write(chunk)) return std::nullopt;
        }
        if (!connection.write("0\r\n\r\n")) return std::nullopt;
        return false;
    }
    std::string bytes = response.serialize();
    // HEAD gets the same head as GET, with the Content-Length of the body it leaves out.
    if (const std::size_t head_end = bytes.find("\r\n\r\n");
        request.method == "HEAD" && head_end != std::string::npos) {
        bytes.resize(head_end + 4);
    }
    // Counts from the first byte of the status line, so a response can be cut within its head.
    // Without close_after_bytes the limit is the whole response.
    const std::size_t limit = std::min(response.close_after_bytes.value_or(bytes.size()), bytes.size());
    std::size_t sent = 0;
    // The positions should ascend. With 200 bytes and pauses after 0 and 50, it waits, sends 50,
    // waits again and sends the other 150. A pause at a position already passed sends nothing and
    // only waits.
    for (const ResponsePause& scripted : response.pauses) {
        // A pause placed beyond the cut happens at the cut, before the connection ends.
        const std::size_t until = std::min(scripted.after_bytes, limit);
        if (until > sent && !connection.write(std::string_view(bytes).substr(sent, until - sent))) {
            return std::nullopt;
        }
        sent = std::max(sent, until);
        if (!pause(scripted.duration)) {
            return std::nullopt;
        }
    }
    if (limit > sent && !connection.write(std::string_view(bytes).substr(sent, limit - sent))) {
        return std::nullopt;
    }
    // A response that was cut short never keeps the connection, as the client could not tell where
    // the next one begins. Otherwise the response must ask for keep-alive and the request must not
    // ask for close.
    return limit == bytes.size() && keeps_connection(response.headers) &&
           !equals_ignoring_case(request.header("Connection").value_or(""), "close");
}

#if TESSHOLM_LOOPBACK_TLS
void ignore_broken_pipes_once() {
    // TLS writes go through write(2), which would raise SIGPIPE when a client
    // has gone; the test process must survive that.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}
#endif

}  // namespace

// --- requests and responses ------------------------------------------------

std::string HttpRequest::path() const { return target.substr(0, target.find('?')); }

std::optional<std::string> HttpRequest::header(std::string_view name) const {
    // The first header of that name wins; further ones can be seen only in headers.
    for (const HttpHeader& h : headers) {
        if (equals_ignoring_case(h.name, name)) {
            return h.value;
        }
    }
    return std::nullopt;
}

std::string standard_reason_phrase(int status) {
    static const std::map<int, std::string> PHRASES = {
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {410, "Gone"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
    };
    const auto found = PHRASES.find(status);
    // An unlisted status gets an empty phrase, which leaves the status line valid.
    return found == PHRASES.end() ? std::string() : found->second;
}

HttpResponse HttpResponse::ok(std::string body, std::string content_type) {
    HttpResponse response;
    response.body = std::move(body);
    response.headers.push_back({"Content-Type", std::move(content_type)});
    return response;
}

HttpResponse HttpResponse::redirect(int status, std::string location) {
    HttpResponse response;
    response.status = status;
    response.headers.push_back({"Location", std::move(location)});
    return response;
}

HttpResponse HttpResponse::error(int status) {
    HttpResponse response;
    response.status = status;
    response.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
    response.body = std::to_string(status) + " " + standard_reason_phrase(status) + "\n";
    return response;
}

HttpResponse& HttpResponse::with_header(std::string name, std::string value) {
    headers.push_back({std::move(name), std::move(value)});
    return *this;
}

std::string HttpResponse::serialize() const {
    // The qualified name is needed because the member chunked hides the function of the same name.
    return serialize_head() + (chunked ? tessholm::test::chunked(body, chunk_size) : body);
}

std::string HttpResponse::serialize_head() const {
    // A raw status line replaces the whole line and makes status and reason irrelevant to it;
    // without one, reason replaces just the phrase.
    std::string bytes = raw_status_line.empty() ? "HTTP/1.1 " + std::to_string(status) + " " +
                                                      reason.value_or(standard_reason_phrase(status))
                                                : raw_status_line;
    bytes += "\r\n";
    std::vector<HttpHeader> all_headers = headers;
    // Headers scripted by the test win, as each automatic one is added only when its name is
    // missing. With automatic_headers off, only the scripted ones are sent, which allows a
    // response without a length.
    if (automatic_headers) {
        // Responses with these statuses have no body by definition, so no length is announced for
        // them.
        const bool bodiless_status = status / 100 == 1 || status == 204 || status == 304;
        if ((chunked || streamed_body) && !has_header(headers, "Transfer-Encoding")) {
            all_headers.push_back({"Transfer-Encoding", "chunked"});
        } else if (!chunked && !bodiless_status && !has_header(headers, "Content-Length")) {
            all_headers.push_back({"Content-Length", std::to_string(body.size())});
        }
        // Closing is the default, so a test that wants a kept connection must script "Connection:
        // keep-alive" itself.
        if (!has_header(headers, "Connection")) {
            all_headers.push_back({"Connection", "close"});
        }
    }
    for (const HttpHeader& header : all_headers) {
        bytes += header.name + ": " + header.value + "\r\n";
    }
    bytes += "\r\n";
    return bytes;
}

// --- the server ------------------------------------------------------------

bool loopback_tls_available() { return TESSHOLM_LOOPBACK_TLS != 0; }

// The probe is closed before the port is returned, so nothing listens there at that moment, but
// the port is not reserved.
std::uint16_t unused_loopback_port() {
    const NativeSocket probe = open_tcp_socket();
    std::uint16_t port = 0;
    try {
        port = bind_loopback(probe);
    } catch (...) {
        close_socket(probe);
        throw;
    }
    close_socket(probe);
    return port;
}

#if TESSHOLM_LOOPBACK_TLS
class LoopbackHttpServer::TlsContext {
public:
    TlsContext() : context_(SSL_CTX_new(TLS_server_method())) {
        const TestCertificate& certificate = self_signed_loopback_certificate();
        BIO* certificate_bio =
            BIO_new_mem_buf(certificate.certificate_pem.data(), static_cast<int>(certificate.certificate_pem.size()));
        // The BIO only refers to the certificate's text, which has to stay in place until it has
        // been parsed.
        X509* x509 = PEM_read_bio_X509(certificate_bio, nullptr, nullptr, nullptr);
        BIO_free(certificate_bio);
        BIO* key_bio =
            BIO_new_mem_buf(certificate.private_key_pem.data(), static_cast<int>(certificate.private_key_pem.size()));
        EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
        BIO_free(key_bio);
        const bool ok = context_ != nullptr && x509 != nullptr && key != nullptr &&
                        SSL_CTX_use_certificate(context_, x509) == 1 && SSL_CTX_use_PrivateKey(context_, key) == 1;
        // The context holds references of its own, so these are dropped whether or not the setup
        // succeeded; both calls accept null.
        X509_free(x509);
        EVP_PKEY_free(key);
        if (!ok) {
            // The destructor does not run when the constructor throws, so the context has to be
            // freed here.
            SSL_CTX_free(context_);
            throw std::runtime_error("loopback server: TLS context could not be set up");
        }
    }
    ~TlsContext() { SSL_CTX_free(context_); }
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    SSL* new_session() const { return SSL_new(context_); }

private:
    SSL_CTX* context_;
};
#else
class LoopbackHttpServer::TlsContext {
public:
    // Asking for https in this build fails when the server is constructed, rather than serving
    // plain HTTP unnoticed.
    TlsContext() { throw std::runtime_error("loopback server: this build has no TLS"); }
    SSL* new_session() const { return nullptr; }
};
#endif

LoopbackHttpServer::LoopbackHttpServer(Transport transport, std::uint8_t loopback_host)
    : transport_(transport),
      loopback_host_(loopback_host),
      fallback_([](const HttpRequest&) { return HttpResponse::error(404); }) {
    if (transport_ == Transport::https) {
#if TESSHOLM_LOOPBACK_TLS
        ignore_broken_pipes_once();
#endif
        // Done before the socket is opened, so that a failure here leaves no socket to close.
        tls_ = std::make_unique<TlsContext>();
    }
    listener_ = open_tcp_socket();
    try {
        port_ = bind_loopback(listener_, 0, loopback_host_);
        listen_for_connections(listener_);
    } catch (...) {
        // Once a constructor throws, stop() will not be called, so the listener is closed by hand.
        close_socket(listener_);
        throw;
    }
    // Started last, because the loop uses the listener and the other members from its first
    // moment.
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

// A path is matched exactly and without its query, so "/a" also serves "/a?x=1" but not "/a/".
// Setting a path again replaces its handler for later requests.
void LoopbackHttpServer::route(std::string path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[std::move(path)] = std::move(handler);
}

void LoopbackHttpServer::route(std::string path, HttpResponse response) {
    // The handler keeps the response and gives a copy to each request, so it can answer any number
    // of them.
    route(std::move(path), [response = std::move(response)](const HttpRequest&) { return response; });
}

void LoopbackHttpServer::set_fallback(Handler handler) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(handler);
}

std::string LoopbackHttpServer::url(std::string_view path) const {
    std::string result = std::string(transport_ == Transport::https ? "https" : "http") + "://127.0.0." +
                         std::to_string(loopback_host_) + ":" + std::to_string(port_);
    // Gives exactly one slash between port and path: both "a" and "/a" end in ":8080/a" on port
    // 8080.
    if (path.empty() || path.front() != '/') {
        result += '/';
    }
    result += path;
    return result;
}

std::vector<HttpRequest> LoopbackHttpServer::requests() const {
    // Returns a copy made under the lock, so a test can go through it while requests still come
    // in.
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<HttpRequest> LoopbackHttpServer::requests_to(std::string_view path) const {
    std::vector<HttpRequest> matching;
    for (HttpRequest& request : requests()) {
        if (request.path() == path) {
            // Moving is fine here, as requests() has returned a copy and the log itself is
            // untouched.
            matching.push_back(std::move(request));
        }
    }
    return matching;
}

std::size_t LoopbackHttpServer::request_count(std::string_view path) const { return requests_to(path).size(); }

std::size_t LoopbackHttpServer::request_count() const {
    std::lock_guard lock(mutex_);
    return log_.size();
}

std::size_t LoopbackHttpServer::connection_count() const {
    std::lock_guard lock(mutex_);
    // Includes connections that never sent a request or failed their handshake, but not the one
    // stop() makes to wake the acceptor.
    return connections_accepted_;
}

std::size_t LoopbackHttpServer::open_connection_count() const {
    std::lock_guard lock(mutex_);
    return open_connections_.size();
}

void LoopbackHttpServer::stop() {
    {
        std::lock_guard lock(mutex_);
        // Makes a second call do nothing, so a test may stop the server itself before the
        // destructor does.
        if (stopping_) {
            return;
        }
        stopping_ = true;
    }
    // A connection of our own wakes the acceptor, which then sees that we stop.
    const NativeSocket wake = open_tcp_socket();
    connect_loopback(wake, port_, loopback_host_);
    // Once the acceptor has ended no worker can be added, so the list taken below is complete.
    acceptor_.join();
    close_socket(wake);

    std::list<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        // Shutting the sockets down ends reads and writes that workers are blocked in. It happens
        // under the lock because a worker removes and closes its socket under the same lock, so no
        // number that has already been closed and reused can be hit.
        for (NativeSocket client : open_connections_) {
            shutdown_both(client);
        }
        // The workers are joined from a local list without the lock, since each needs the lock to
        // finish; joining while holding it would block for good.
        workers.swap(workers_);
    }
    // Wakes workers in a scripted pause, which shutting down their sockets would not do.
    stopped_signal_.notify_all();
    for (Worker& worker : workers) {
        worker.thread.join();
    }
    close_socket(listener_);
}

void LoopbackHttpServer::accept_loop() {
    for (;;) {
        NativeSocket client{};
        // A failed accept ends the loop only when the server is stopping; otherwise it simply
        // tries again.
        if (!accept_connection(listener_, client)) {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            // This is where the waking connection from stop() usually ends: it is closed without
            // being counted or served.
            if (stopping_) {
                close_socket(client);
                return;
            }
        }
        set_send_and_receive_timeout(client, CLIENT_SILENCE_LIMIT_SECONDS);

        // Held until the worker is in the list. The new thread needs this mutex to finish, so it
        // cannot report itself done before its entry exists.
        std::lock_guard lock(mutex_);
        reap_finished_workers();
        ++connections_accepted_;
        open_connections_.insert(client);
        // Shared between the thread and its list entry, so the flag lives as long as either needs
        // it.
        auto done = std::make_shared<bool>(false);
        workers_.push_back({std::thread([this, client, done] {
                                serve(client);
                                std::lock_guard finished(mutex_);
                                // Removed and closed in one locked step, so stop() finds only
                                // sockets that are still open. The flag is set last, under the
                                // same lock.
                                open_connections_.erase(client);
                                close_socket(client);
                                *done = true;
                            }),
                            done});
    }
}

// The caller holds mutex_. Joining under it cannot deadlock: a flag seen as true means that the
// worker has already released the mutex and has nothing left to do but return.
void LoopbackHttpServer::reap_finished_workers() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (*it->done) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

LoopbackHttpServer::Handler LoopbackHttpServer::handler_for(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = routes_.find(path);
    // Returns a copy, so the handler runs without the lock and may itself call route() or
    // requests().
    return found != routes_.end() ? found->second : fallback_;
}

bool LoopbackHttpServer::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    // True when the full time has passed, false as soon as the server stops. The condition also
    // covers a stop that came before the wait began.
    return !stopped_signal_.wait_for(lock, duration, [this] { return stopping_; });
}

void LoopbackHttpServer::serve(NativeSocket client) {
    Connection connection(client, tls_ ? tls_->new_session() : nullptr);
    if (!connection.handshake()) {
        return;
    }
    const auto wait = [this](std::chrono::milliseconds duration) { return pause(duration); };
    std::optional<HttpRequest> request = read_request(connection);
    for (;;) {
        if (!request) {
            // A first request that could not be read ends here as well, so the client gets no
            // error response.
            return;  // nothing (more) asked, or the client has closed its kept connection
        }
        const std::optional<bool> keep_open = send_response(connection, *request, answer(*request), wait);
        if (!keep_open) {
            // Leaves without finish(): the connection is already broken or the server is stopping,
            // so there is no orderly end to wait for.
            return;  // cut off
        }
        if (!*keep_open) {
            break;
        }
        request = read_request(connection);
    }
    // Reached when a response ends the connection, including one cut by close_after_bytes, which
    // the client therefore sees as an early end and not as a reset.
    connection.finish();
}

HttpResponse LoopbackHttpServer::answer(const HttpRequest& request) {
    {
        std::lock_guard lock(mutex_);
        // Logged before the handler runs, so a request shows up even while its handler is still
        // busy or after it has thrown.
        log_.push_back(request);
    }
    try {
        return handler_for(request.path())(request);
    } catch (const std::exception& error) {
        // An exception leaving the worker thread would end the whole test process, so it becomes a
        // 500 with its message as the body, where the test can read it.
        HttpResponse response = HttpResponse::error(500);
        response.body = error.what();
        return response;
    }
}

}  // namespace tessholm::test
