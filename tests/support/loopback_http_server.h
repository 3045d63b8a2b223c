// A small HTTP/1.1 server for tests, on raw sockets bound to 127.0.0.1 (or
// another address of 127/8) at an ephemeral port. It answers with scripted responses, logs every request it
// receives, and can misbehave on purpose (pauses, early close, odd status lines).
//
//   LoopbackHttpServer server;  // listening from here on
//   server.route("/feed.xml", HttpResponse::ok(feed, "application/rss+xml"));
//   server.route("/old", HttpResponse::redirect(301, "/feed.xml"));
//   server.route("/slow", [](const HttpRequest& request) {
//       HttpResponse response = HttpResponse::ok("late");
//       response.pauses = {{0, std::chrono::seconds(3)}};  // nothing for 3 s
//       return response;
//   });
//   auto fetched = fetch_bytes(server.url("/old"));
//   EXPECT_EQ(server.request_count("/feed.xml"), 1u);
//
// Every connection is served on a thread of its own and gets exactly one
// response (without its body for HEAD); then the server closes it ("Connection: close" is added unless the
// response names its own Connection header). A response that names
// "Connection: keep-alive" keeps the connection open for the client's next
// request, unless that request asked to close it. Routes match the request path (the
// target without its query) exactly; everything else goes to the fallback
// handler, by default "404 Not Found". Handlers run on the connection threads,
// possibly at the same time, and may be replaced while the server runs.
//
// With Transport::https the server speaks TLS with a self-signed certificate
// (self_signed_loopback_certificate()), which no verifying client accepts; only
// where loopback_tls_available() (elsewhere the constructor throws).
//
// stop() (also run by the destructor) closes the listening socket, cuts every
// open connection, interrupts scripted pauses and joins all threads.
#pragma once

#include "socket_platform.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tessholm::test {

struct HttpHeader {
    std::string name;
    std::string value;
};

struct HttpRequest {
    std::string method;
    std::string target;               // as sent on the request line, e.g. "/a/b?x=1"
    std::string version;              // e.g. "HTTP/1.1"
    std::vector<HttpHeader> headers;  // in the order received, values without surrounding blanks
    std::string body;                 // read by Content-Length, if any
    std::string raw;                  // all bytes of the request as received

    std::string path() const;  // the target without its query
    // The value of the first header of that name (compared without case), if any.
    std::optional<std::string> header(std::string_view name) const;
};

// A wait of the server in the middle of a response.
struct ResponsePause {
    std::size_t after_bytes = 0;  // bytes of the response (status line included) sent before the wait
    std::chrono::milliseconds duration{0};
};

struct HttpResponse {
    int status = 200;
    // The reason phrase; when unset the usual one for the status, "" sends the status line without one.
    std::optional<std::string> reason;
    // When not empty, sent verbatim (without CR LF) instead of the composed status line.
    std::string raw_status_line;
    std::vector<HttpHeader> headers;
    std::string body;
    bool chunked = false;  // send the body in chunked transfer coding
    std::size_t chunk_size = 16;
    // Adds "Content-Length" (or "Transfer-Encoding: chunked") and "Connection: close"
    // unless the headers already name them.
    bool automatic_headers = true;
    std::vector<ResponsePause> pauses;             // in increasing order of after_bytes
    std::optional<std::size_t> close_after_bytes;  // close the connection after this many bytes
    // When set, the body is made while it is sent, in chunked transfer coding:
    // each call gives the next chunk, until one gives "" (never, for a body
    // without end), the client goes away or the server stops (body, pauses
    // and close_after_bytes are then not used).
    std::function<std::string()> streamed_body;

    static HttpResponse ok(std::string body, std::string content_type = "text/html; charset=utf-8");
    // A redirect with a Location header (use with_header for a URI header instead).
    static HttpResponse redirect(int status, std::string location);
    // A status with its usual reason phrase and a short text body.
    static HttpResponse error(int status);
    HttpResponse& with_header(std::string name, std::string value);

    // The bytes on the wire.
    std::string serialize() const;
    // The status line and the headers, up to the empty line.
    std::string serialize_head() const;
};

// The usual reason phrase of a status, or "" for one we do not know.
std::string standard_reason_phrase(int status);

enum class Transport { http, https };

// Whether this build's server speaks TLS (it needs OpenSSL, which the Windows build does not have).
bool loopback_tls_available();

// A loopback port that was just free and has no listener now.
std::uint16_t unused_loopback_port();

class LoopbackHttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // Listens on 127.0.0.loopback_host.
    explicit LoopbackHttpServer(Transport transport = Transport::http, std::uint8_t loopback_host = 1);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void route(std::string path, Handler handler);
    void route(std::string path, HttpResponse response);
    void set_fallback(Handler handler);

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" (or https, or the other loopback host) followed by the path; a missing leading "/" is
    // added.
    std::string url(std::string_view path = "/") const;

    // Every request received so far, in order of arrival.
    std::vector<HttpRequest> requests() const;
    std::vector<HttpRequest> requests_to(std::string_view path) const;
    std::size_t request_count(std::string_view path) const;
    std::size_t request_count() const;
    // Connections accepted so far, and those of them still open.
    std::size_t connection_count() const;
    std::size_t open_connection_count() const;

    void stop();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<bool> done;  // guarded by mutex_
    };
    class TlsContext;

    void accept_loop();
    void serve(NativeSocket client);
    // Logs the request and asks its handler.
    HttpResponse answer(const HttpRequest& request);
    Handler handler_for(const std::string& path) const;
    // Waits, unless the server stops first; false when it stopped.
    bool pause(std::chrono::milliseconds duration);
    void reap_finished_workers();

    Transport transport_;
    std::uint8_t loopback_host_;
    std::unique_ptr<TlsContext> tls_;
    NativeSocket listener_{};
    std::uint16_t port_ = 0;
    std::thread acceptor_;

    mutable std::mutex mutex_;
    std::condition_variable stopped_signal_;
    bool stopping_ = false;
    std::map<std::string, Handler, std::less<>> routes_;
    Handler fallback_;
    std::vector<HttpRequest> log_;
    std::size_t connections_accepted_ = 0;
    std::set<NativeSocket> open_connections_;
    std::list<Worker> workers_;
};

}  // namespace tessholm::test
