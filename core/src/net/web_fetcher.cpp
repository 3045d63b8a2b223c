// The web fetcher. Each request is one exchange over libcurl without its own
// redirect following: redirects are followed by our own loop, so that the
// rules for targets, loop protection and the final address are ours. No
// connection, DNS or cookie state survives a call, unless the caller keeps the
// connections in a connection cache.
#include "tessholm/net/web_fetcher.h"

#include "tessholm/net/curl_exchange.h"
#include "tessholm/net/http_status.h"
#include "tessholm/net/web_address.h"
#include "tessholm/text/ascii.h"
#include "tessholm/text/utf8.h"
#include "uri_reference.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <utility>

namespace tessholm {

namespace {

// Counts only visits made through redirects, not the first request: the fifth redirect to the same
// address fails.
constexpr int MAX_VISITS_PER_TARGET = 4;
// Once this many different targets are recorded, the next redirect fails, even one to a target
// already known.
constexpr std::size_t MAX_DISTINCT_TARGETS = 10;

// Other 3xx codes, such as 300 and 304, are not followed and end as an HttpStatusError in
// fetch_bytes.
bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Fails unless the address can be sent exactly as it is.
void check_address(const std::string& url) {
    switch (judge_address(url, AddressUse::fetch)) {
        // The switch only rejects; a web address goes on to the byte checks below.
        case AddressVerdict::web_address: break;
        case AddressVerdict::no_link:
        case AddressVerdict::other_scheme: throw FetchError("Ungültige Adresse (nur http und https): " + url);
        case AddressVerdict::no_host: throw FetchError("Ungültige Adresse (ohne Host): " + url);
    }
    const UriReference parts = split_uri_reference(url);
    // Blanks and control characters nowhere; outside ASCII only in the host,
    // which libcurl converts to its international form.
    const bool unsendable = std::any_of(url.begin(), url.end(),
                                        [](char c) {
                                            // This pass covers the whole address, including
                                            // authority and fragment, but lets bytes above 0x7F
                                            // through. Those are refused for path and query by the
                                            // comparisons below: a part equals its encoded copy
                                            // only when it holds nothing to encode.
                                            const auto byte = static_cast<unsigned char>(c);
                                            return byte <= 0x20 || byte == 0x7F;
                                        }) ||
                            percent_encode_unsafe_bytes(parts.path) != parts.path ||
                            (parts.query && percent_encode_unsafe_bytes(*parts.query) != *parts.query);
    if (unsendable) {
        throw FetchError("Adresse enthält Leerzeichen, Steuerzeichen oder Nicht-ASCII-Zeichen");
    }
}

// The reason phrase as UTF-8: its bytes read as ISO-8859-1, control characters left out.
std::string readable_reason(std::string_view raw_reason) {
    std::string reason;
    for (char c : raw_reason) {
        // An ISO-8859-1 byte is its own code point, so 0xFC becomes the two UTF-8 bytes of "ü".
        // The range 0x80 to 0x9F holds control characters there and is dropped along with those
        // below 0x20 and 0x7F.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xA0 || (byte >= 0x20 && byte < 0x7F)) append_utf8(byte, reason);
    }
    return reason;
}

// Gives "HTTP-Status 404 (Not Found)", or only "HTTP-Status 404" when no readable reason remains.
std::string status_message(const CurlResponse& response) {
    std::string message = "HTTP-Status " + std::to_string(response.status);
    const std::string reason = readable_reason(response.reason);
    if (!reason.empty()) {
        message += " (" + reason + ")";
    }
    return message;
}

// "16 MiB" for whole mebibytes, else the bytes.
std::string size_text(std::size_t bytes) {
    // 16777216 gives "16 MiB" and 1500 gives "1500 Bytes", so a limit is never rounded in a
    // message.
    constexpr std::size_t MEBIBYTE = std::size_t{1} << 20;
    return bytes % MEBIBYTE == 0 ? std::to_string(bytes / MEBIBYTE) + " MiB" : std::to_string(bytes) + " Bytes";
}

std::string seconds_text(int seconds) { return seconds == 1 ? "1 Sekunde" : std::to_string(seconds) + " Sekunden"; }

// Turns a failed exchange into the German text for the user. The limits passed in must be those
// the exchange ran with, since their values are quoted.
std::string message_for(const CurlExchangeError& error, const std::string& url, const FetchLimits& limits) {
    const std::string detail = error.what();
    const UriReference parts = split_uri_reference(url);
    // An address without an authority gives empty host text here instead of an exception inside
    // the error handling.
    const std::string authority = parts.authority.value_or("");
    switch (error.failure()) {
        case CurlFailure::setup: return detail;
        case CurlFailure::connect_timeout: return "Zeitüberschreitung beim Verbindungsaufbau";
        case CurlFailure::wait_timeout: return "Zeitüberschreitung beim Warten auf Daten";
        case CurlFailure::host_not_found: return "Host nicht gefunden: " + std::string(host_of_authority(authority));
        case CurlFailure::connection_refused:
            // Cuts off the user information, so no password gets into this message, but keeps the
            // port. Without an "@", rfind returns npos, and adding 1 wraps to 0, which takes the
            // whole authority.
            return "Verbindung zu " + authority.substr(authority.rfind('@') + 1) + " nicht möglich";
        case CurlFailure::certificate: return "Zertifikat des Servers konnte nicht geprüft werden: " + detail;
        case CurlFailure::tls_handshake: return "TLS-Verbindung fehlgeschlagen: " + detail;
        case CurlFailure::broken_off: return "Verbindung abgebrochen, bevor die Antwort vollständig war";
        case CurlFailure::malformed_address:
        case CurlFailure::unsupported_protocol: return "Ungültige Adresse: " + url;
        case CurlFailure::weird_reply: return "Ungültige Antwort des Servers: " + detail;
        case CurlFailure::body_too_large:
            return "Antwort zu groß (mehr als " + size_text(limits.max_body_bytes) + "); nicht weiter gelesen";
        case CurlFailure::total_timeout:
            return "Zeitüberschreitung: Abruf dauerte länger als " + seconds_text(limits.total_seconds);
        case CurlFailure::unknown_content_coding: return "Unbekannte Inhaltskodierung: " + detail;
        case CurlFailure::broken_content_coding:
            return "Komprimierte Antwort beschädigt oder unvollständig (" + detail + ")";
        case CurlFailure::stopped: return "Abruf abgebrochen";
        case CurlFailure::too_many_redirects:  // libcurl follows none here
        case CurlFailure::other: break;
    }
    // Reached only by the cases that break out of the switch.
    return "Abruf fehlgeschlagen: " + detail;
}

// One exchange without following redirects: a GET, or a POST of the form body.
CurlResponse exchange_once(const std::string& url, const FetchLimits& limits,
                           std::chrono::steady_clock::time_point deadline, ConnectionCache* connections,
                           std::optional<std::string_view> form_body = std::nullopt) {
    CurlRequest request;
    request.url = url;
    // FETCH_USER_AGENT and FETCH_ACCEPT go out with GET and POST alike; the form headers are added
    // to this list below.
    request.headers = {std::string("User-Agent: ") + FETCH_USER_AGENT, std::string("Accept: ") + FETCH_ACCEPT,
                       "Accept-Encoding: identity"};
    // An empty form body still makes a POST; only nullopt makes a GET.
    if (form_body) {
        request.post_body = std::string(*form_body);
        request.headers.push_back("Content-Type: application/x-www-form-urlencoded;charset=UTF-8");
        request.headers.push_back("Expect:");  // the body goes at once, without waiting for a 100 Continue
    }
    // Without a cache nobody can use the connection again, so the server is told to close it.
    if (connections == nullptr) {
        request.headers.push_back("Connection: close");
    }
    request.connections = connections;
    // wait_seconds is used twice: as the limit for connecting and, in the next line, for waiting
    // on data. The cast comes first so that the multiplication is done in long.
    request.connect_timeout_ms = static_cast<long>(limits.wait_seconds) * 1000L;
    request.wait_limit = std::chrono::seconds(limits.wait_seconds);
    // Asked for no coding, a server may still compress: gzip and deflate are
    // undone, and the size limit applies to what they decode to.
    request.decode_content = true;
    request.max_body_bytes = limits.max_body_bytes;
    // A point in time, not a duration, so that the exchanges of one redirect chain share a single
    // time budget.
    request.deadline = deadline;
    request.socket_events_are_data = true;
    request.address_as_given = true;
    request.keep_certificate_roots = true;
    request.stop = limits.stop;
    try {
        return perform_curl_exchange(request);
    } catch (const CurlExchangeError& error) {
        // Size and stop failures get exception types of their own, so a caller can tell them from
        // other failures without reading the message.
        if (error.failure() == CurlFailure::body_too_large) {
            throw ResponseTooLarge(message_for(error, url, limits));
        }
        if (error.failure() == CurlFailure::stopped) {
            throw FetchStopped(message_for(error, url, limits));
        }
        throw FetchError(message_for(error, url, limits));
    }
}

// The redirect target a response names: the first Location header, else the first URI header.
std::optional<std::string> redirect_target(const CurlResponse& response) {
    // The names form the outer loop so that Location wins even when a URI header comes earlier in
    // the response.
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
    // Encoding comes first, so that the scheme check, the error message and the resolution all
    // work on the same sendable text.
    const std::string encoded = percent_encode_unsafe_bytes(target);
    if (judge_address(encoded, AddressUse::redirect_target) == AddressVerdict::other_scheme) {
        throw FetchError("Weiterleitung auf unzulässiges Schema: " + encoded);
    }
    const UriReference parts = split_uri_reference(encoded);
    // A target with its own scheme is taken as it stands, dot segments included; only a relative
    // one goes through resolve_reference.
    UriReference next = split_uri_reference(parts.scheme ? encoded : resolve_reference(current_url, encoded));
    if (next.authority && next.path.empty()) {
        next.path.push_back('/');
    }
    return compose_uri(next);
}

}  // namespace

FetchedBody fetch_bytes(std::string_view url, int timeout_seconds) {
    FetchLimits limits;
    // The timeout sets only the wait for connection and data; the total time and the size limit
    // keep the defaults of FetchLimits.
    limits.wait_seconds = timeout_seconds;
    return fetch_bytes(url, limits);
}

FetchedBody fetch_bytes(std::string_view url, const FetchLimits& limits, ConnectionCache* connections) {
    // Fixed before the loop: a redirect does not restart the clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.total_seconds);
    std::string current(url);
    check_address(current);
    std::map<std::string, int> visits_of_target;
    for (;;) {
        // Checked before each exchange, so that a stop requested between two redirects sends no
        // further request. During an exchange, the same stop is passed on in the request.
        if (limits.stop != nullptr && limits.stop->stop_requested()) {
            throw FetchStopped("Abruf abgebrochen");
        }
        CurlResponse response = exchange_once(current, limits, deadline, connections);
        if (is_success(response.status)) {
            // current holds the address that answered, which after redirects differs from the one
            // asked for.
            return {std::move(response.body), std::move(current), response.body_was_decoded};
        }
        // A redirect status without a Location or URI header leaves no target and is reported as
        // an HTTP error.
        const std::optional<std::string> target =
            is_redirect(response.status) ? redirect_target(response) : std::nullopt;
        if (!target) {
            throw HttpStatusError(response.status, status_message(response));
        }
        std::string next = follow_target(current, *target);
        // The callback sees the complete, resolved address before it is counted or requested. A
        // returned text refuses the redirect and becomes the error message.
        if (limits.refuse_redirect) {
            if (std::optional<std::string> refusal = limits.refuse_redirect(next)) throw RedirectRefused(*refusal);
        }
        const auto known = visits_of_target.find(next);
        // Tested before counting: with four visits recorded, the fifth is refused and the map
        // stays unchanged.
        if ((known != visits_of_target.end() && known->second >= MAX_VISITS_PER_TARGET) ||
            visits_of_target.size() >= MAX_DISTINCT_TARGETS) {
            throw FetchError("Zu viele Weiterleitungen");
        }
        ++visits_of_target[next];
        // The target comes from the server, so it has to pass the same check as the first address
        // before it is requested.
        check_address(next);
        current = std::move(next);
    }
}

// Sends the form once and follows no redirect: a 3xx answer ends as an HttpStatusError, so the
// form body never goes to a second address.
FetchedBody post_form(std::string_view url, std::string_view form_body, const FetchLimits& limits,
                      ConnectionCache* connections) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.total_seconds);
    std::string address(url);
    check_address(address);
    if (limits.stop != nullptr && limits.stop->stop_requested()) {
        throw FetchStopped("Abruf abgebrochen");
    }
    CurlResponse response = exchange_once(address, limits, deadline, connections, form_body);
    if (!is_success(response.status)) {
        throw HttpStatusError(response.status, status_message(response));
    }
    return {std::move(response.body), std::move(address)};
}

}  // namespace tessholm
