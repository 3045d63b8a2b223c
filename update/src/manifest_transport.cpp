// The transport of the online check: one libcurl exchange that follows the
// redirects itself (bounded), with the update check's own header, time limit
// and failure texts.
#include "tessholm/update/manifest_transport.h"

#include "tessholm/net/curl_exchange.h"
#include "tessholm/net/http_status.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tessholm {

namespace {

// Both the limit handed to the exchange and the number named in the error message.
constexpr long MAX_REDIRECTS = 10;

// Text from the network or libcurl, safe to store: printable ASCII, every other byte as "?".
std::string printable_ascii(std::string_view text) {
    std::string result;
    for (char c : text) result += (c >= 0x20 && c < 0x7F) ? c : '?';
    return result;
}

// "HTTP-Status 404 (Not Found)"; without the parentheses when the server sent no reason phrase.
std::string status_message(const CurlResponse& response) {
    std::string message = "HTTP-Status " + std::to_string(response.status);
    if (!response.reason.empty()) message += " (" + printable_ascii(response.reason) + ")";
    return message;
}

// Turns a failure of the exchange into one of the fixed kind names and a German message. It
// returns the error instead of throwing it, so the throw stays visible in fetch_manifest.
UpdateCheckError error_for(const CurlExchangeError& error) {
    const std::string detail = " (" + printable_ascii(error.what()) + ")";
    switch (error.failure()) {
        case CurlFailure::setup: return UpdateCheckError(NETWORK_FAILURE, error.what() + std::string("."));
        case CurlFailure::wait_timeout:
            return UpdateCheckError(TIMEOUT_FAILURE, "Zeitüberschreitung beim Warten auf Daten des Servers");
        case CurlFailure::connect_timeout:
            return UpdateCheckError(TIMEOUT_FAILURE, "Zeitüberschreitung beim Verbindungsaufbau" + detail);
        case CurlFailure::host_not_found:
            return UpdateCheckError(NETWORK_FAILURE, "Der Servername konnte nicht aufgelöst werden" + detail);
        case CurlFailure::connection_refused:
            return UpdateCheckError(NETWORK_FAILURE, "Keine Verbindung zum Server möglich" + detail);
        case CurlFailure::certificate:
            return UpdateCheckError(CERTIFICATE_FAILURE, "Das Zertifikat des Servers wurde nicht anerkannt" + detail);
        case CurlFailure::too_many_redirects:
            return UpdateCheckError(REDIRECT_FAILURE,
                                    "Mehr als " + std::to_string(MAX_REDIRECTS) + " Weiterleitungen" + detail);
        case CurlFailure::unsupported_protocol:
            return UpdateCheckError(REDIRECT_FAILURE, "Weiterleitung auf ein nicht erlaubtes Protokoll" + detail);
        case CurlFailure::broken_off:
            return UpdateCheckError(NETWORK_FAILURE, "Die Verbindung brach vor dem Ende der Antwort ab" + detail);
        // Failures without a case of their own still get a kind name, so error_text() keeps its
        // form.
        default: return UpdateCheckError(NETWORK_FAILURE, "Die Anfrage ist fehlgeschlagen" + detail);
    }
}

}  // namespace

// The kind is copied into a string of the error's own, so it stays valid while the exception
// travels up, whatever the view pointed to.
UpdateCheckError::UpdateCheckError(std::string_view kind, const std::string& message)
    : std::runtime_error(message), kind_(kind) {}

// For example "HttpStatusFehler: HTTP-Status 404 (Not Found)".
std::string UpdateCheckError::error_text() const { return kind_ + ": " + what(); }

std::string fetch_manifest(const ManifestRequest& request) {
    CurlRequest exchange;
    exchange.url = request.url;
    // An empty "Accept:" removes libcurl's default header: User-Agent is our only one.
    exchange.headers = {"User-Agent: " + request.user_agent, "Accept:"};
    // Rounds up to whole milliseconds, 4.0 seconds to 4000 and 0.0015 to 2, and never goes below
    // 1, because libcurl takes a connect timeout of 0 as its long default.
    exchange.connect_timeout_ms = std::max(1L, static_cast<long>(std::ceil(request.timeout_seconds * 1000.0)));
    // Limits each wait for data, not the whole transfer, so a slow answer that keeps arriving may
    // take longer.
    exchange.wait_limit = std::chrono::duration<double>(request.timeout_seconds);
    exchange.max_redirects = MAX_REDIRECTS;
    CurlResponse response;
    try {
        response = perform_curl_exchange(exchange);
    } catch (const CurlExchangeError& error) {
        // Only CurlExchangeError is translated; other exceptions pass through unchanged.
        throw error_for(error);
    }
    // An HTTP error status arrives as an ordinary response, not as an exception, so it is turned
    // into an error here.
    if (!is_success(response.status)) throw UpdateCheckError(HTTP_STATUS_FAILURE, status_message(response));
    // A member is not moved on return by itself; without std::move the body would be copied.
    return std::move(response.body);
}

const ManifestTransport& default_manifest_transport() {
    // Static because a reference is returned: the object must outlive the call, also when it
    // serves as a default argument.
    static const ManifestTransport transport = fetch_manifest;
    return transport;
}

}  // namespace tessholm
