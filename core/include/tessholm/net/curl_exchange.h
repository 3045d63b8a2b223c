// One HTTP exchange (a GET, or a POST of a form) over libcurl, the only place that drives libcurl. The
// web fetcher and the online update check both use it, each with its own
// headers, time limits and rules; each turns a failure into its own German text.
// Every exchange runs on a fresh easy handle and closes its connections (unless
// given a connection cache to keep them in), and our own poll loop enforces the
// limit for each wait for data, which libcurl has no option for.
#pragma once

#include "tessholm/net/stop_signal.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tessholm {

// Connections kept open from one exchange to the next, as a transfer pool's
// worker keeps them. One thread at a time may use a cache; it closes its
// connections when it is destroyed.
class ConnectionCache {
public:
    ConnectionCache();
    ~ConnectionCache();
    ConnectionCache(const ConnectionCache&) = delete;
    ConnectionCache& operator=(const ConnectionCache&) = delete;

    void* multi_handle() const { return multi_; }  // libcurl's, for the exchange; null when none could be made

private:
    void* multi_;
};

struct CurlRequest {
    std::string url;
    // When set, the request is a POST of these bytes (its Content-Type among
    // the headers); a GET otherwise.
    std::optional<std::string> post_body;
    // Sent after Host, in this order; each replaces libcurl's own header of
    // that name, and "Name:" without a value leaves libcurl's one out.
    std::vector<std::string> headers;
    long connect_timeout_ms = 0;  // connecting, TLS included
    // Once connected, the server must send something within this time, again and again.
    std::chrono::duration<double> wait_limit{0};
    // Any event on the sockets after connecting counts as data, even bytes
    // that do not yet make up a whole header line and so reach no callback.
    bool socket_events_are_data = false;
    // Redirects that libcurl follows itself, to http and https only; 0 follows none.
    long max_redirects = 0;
    // The path is sent exactly as given (dot segments too), and credentials
    // written into the address are never sent.
    bool address_as_given = false;
    // Runs in one of the multi handles kept for such requests, so that libcurl
    // keeps its parsed copy of the system's root certificates (about 0.1 s of
    // processor time for every HTTPS request otherwise); then only the bundle
    // file is used, and neither connections nor the DNS cache survive an
    // exchange.
    bool keep_certificate_roots = false;
    // Undo the content codings gzip and deflate while the body arrives, so
    // that max_body_bytes bounds the decoded body; a body in any other coding
    // fails with unknown_content_coding, and its bytes are never returned.
    bool decode_content = false;
    // When set, the exchange runs in this cache and leaves its connection open
    // there for the cache's next exchange with the same server; root
    // certificates and looked-up host names are kept there too.
    ConnectionCache* connections = nullptr;
    // The body may hold at most this many bytes; a longer one is not read
    // further and fails with body_too_large. 0: no limit.
    std::size_t max_body_bytes = 0;
    // The whole exchange, connecting included, ends by this time or fails with
    // total_timeout; none: no such limit.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // Once set, the exchange ends soon (within a poll interval) with stopped.
    const StopSignal* stop = nullptr;
};

struct CurlResponse {
    long status = 0;     // of the final response
    std::string reason;  // its reason phrase, bytes as received without surrounding blanks
    std::vector<std::pair<std::string, std::string>> headers;  // of the final response, in order
    std::string body;                                          // the complete body, only for a status 200-299
    bool body_was_decoded = false;  // it arrived in content codings that decode_content undid
};

enum class CurlFailure {
    setup,            // libcurl could not be set up; what() is a German sentence without full stop
    connect_timeout,  // connecting took longer than connect_timeout_ms
    wait_timeout,     // once connected, nothing arrived within wait_limit
    host_not_found,
    connection_refused,
    certificate,  // the server's certificate was not accepted
    tls_handshake,
    broken_off,  // the connection ended before the response was complete
    malformed_address,
    unsupported_protocol,
    weird_reply,
    too_many_redirects,
    body_too_large,          // the body grew beyond max_body_bytes
    total_timeout,           // the deadline passed
    unknown_content_coding,  // what() is the coding, lower-cased
    broken_content_coding,   // the compressed body is damaged or incomplete; what() names its codings
    stopped,                 // the stop signal was set
    other,
};

// A failed exchange; what() is libcurl's own text about it (possibly empty),
// except for CurlFailure::setup.
class CurlExchangeError : public std::runtime_error {
public:
    CurlExchangeError(CurlFailure failure, const std::string& detail) : std::runtime_error(detail), failure_(failure) {}

    CurlFailure failure() const { return failure_; }

private:
    CurlFailure failure_;
};

// Performs the exchange; a final status outside 200-299 is no failure, but its
// body is not read. Throws CurlExchangeError; safe to call from any thread.
CurlResponse perform_curl_exchange(const CurlRequest& request);

}  // namespace tessholm
