// The only way the fetch run reaches the web. One call is one blocking HTTP GET
// with redirects followed by our own rules; nothing is kept between calls (no
// cookies, no cache, no proxy from the environment), and no connection either,
// unless the caller keeps them in a connection cache (a transfer pool's worker).
// It must never alter the address it was given, never send headers beyond the
// fixed set below, and never return a partial body.
#pragma once

#include "tessholm/net/stop_signal.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessholm {

inline constexpr int DEFAULT_FETCH_TIMEOUT_SECONDS = 20;
// A request, redirects included, ends within this time whatever the server does.
inline constexpr int DEFAULT_FETCH_TOTAL_SECONDS = 120;
// Bodies beyond these sizes are not read further.
inline constexpr std::size_t MAX_FEED_BODY_BYTES = std::size_t{32} << 20;
inline constexpr std::size_t MAX_PAGE_BODY_BYTES = std::size_t{16} << 20;
inline constexpr const char* FETCH_USER_AGENT = "TessholmAlert/1.0 (local manual reader)";
inline constexpr const char* FETCH_ACCEPT = "application/rss+xml, application/atom+xml, text/xml, text/html;q=0.8";

// A failed fetch; what() is the German message that the user gets to see.
class FetchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The request was ended by its stop signal.
class FetchStopped : public FetchError {
public:
    using FetchError::FetchError;
};

// The body grew beyond the request's max_body_bytes.
class ResponseTooLarge : public FetchError {
public:
    using FetchError::FetchError;
};

// The final status was no success (a redirect without target included).
class HttpStatusError : public FetchError {
public:
    HttpStatusError(long status, const std::string& message) : FetchError(message), status_(status) {}
    long status() const { return status_; }

private:
    long status_;
};

// A redirect that the request's refuse_redirect turned down; it was not followed.
class RedirectRefused : public FetchError {
public:
    using FetchError::FetchError;
};

// Says why a redirect to the given target must not be followed, or nothing.
using RedirectCheck = std::function<std::optional<std::string>(std::string_view target)>;

struct FetchedBody {
    std::string body;             // the complete body, bytes exactly as received (possibly empty)
    std::string final_url;        // address of the last request made; the given address without redirects
    bool was_compressed = false;  // the server sent it in a content coding, which was undone
};

struct FetchLimits {
    int wait_seconds = DEFAULT_FETCH_TIMEOUT_SECONDS;  // connecting (TLS included) and every single wait for data
    int total_seconds = DEFAULT_FETCH_TOTAL_SECONDS;   // the whole request, redirects included
    std::size_t max_body_bytes = MAX_FEED_BODY_BYTES;
    // Once set, the request ends at once with FetchStopped.
    const StopSignal* stop = nullptr;
    // Asked before each redirect is followed, with its resolved target; what
    // it refuses ends the request with RedirectRefused, without a request to
    // the target.
    RedirectCheck refuse_redirect;
};

class ConnectionCache;  // curl_exchange.h

// Reads the address (http or https with a host, sent unchanged) and follows the
// redirect statuses 301, 302, 303, 307 and 308. Success is a final status 200-299.
// Throws FetchError, also when a limit is reached; safe to call from any thread.
// Without a connection cache every connection closes with its exchange; with
// one, connections stay open in it for its next requests.
FetchedBody fetch_bytes(std::string_view url, const FetchLimits& limits, ConnectionCache* connections = nullptr);

// The same with the default limits, timeout_seconds bounding connecting and
// every single wait for data.
FetchedBody fetch_bytes(std::string_view url, int timeout_seconds = DEFAULT_FETCH_TIMEOUT_SECONDS);

// One POST of a form (application/x-www-form-urlencoded, UTF-8) to the
// address, with the fetcher's headers and limits; a redirect is not followed
// but fails like any status outside 200-299. Throws FetchError.
FetchedBody post_form(std::string_view url, std::string_view form_body, const FetchLimits& limits,
                      ConnectionCache* connections = nullptr);

}  // namespace tessholm
