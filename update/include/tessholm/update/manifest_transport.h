// Fetching the published version file. The online check takes the transport
// as a parameter; the default one is libcurl (fetch_manifest).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessholm {

// Kind names written before ": " in update_last_error, one fixed name per
// kind of failure of the online check.
inline constexpr std::string_view NETWORK_FAILURE = "Netzwerkfehler";
inline constexpr std::string_view TIMEOUT_FAILURE = "Zeitueberschreitung";
inline constexpr std::string_view CERTIFICATE_FAILURE = "Zertifikatfehler";
inline constexpr std::string_view REDIRECT_FAILURE = "Weiterleitungsfehler";
inline constexpr std::string_view HTTP_STATUS_FAILURE = "HttpStatusFehler";
inline constexpr std::string_view INVALID_UTF8_FAILURE = "UngueltigesUtf8";
inline constexpr std::string_view INVALID_JSON_FAILURE = "UngueltigesJson";
inline constexpr std::string_view INVALID_VALUE_FAILURE = "UngueltigerWert";
inline constexpr std::string_view WRITE_FAILURE = "Schreibfehler";
inline constexpr std::string_view UNEXPECTED_FAILURE = "UnerwarteterFehler";

// A failed step of the online check: a kind name and a German message (what()).
class UpdateCheckError : public std::runtime_error {
public:
    UpdateCheckError(std::string_view kind, const std::string& message);

    const std::string& kind() const { return kind_; }
    // "{kind}: {message}", the text recorded as update_last_error.
    std::string error_text() const;

private:
    std::string kind_;
};

struct ManifestRequest {
    std::string url;
    std::string user_agent;        // the whole header value, "Tidenbrief/{version}"
    double timeout_seconds = 4.0;  // for connecting and for each wait for data
};

// Performs the request and returns the whole body of the final answer, which
// has a status from 200 to 299. Throws UpdateCheckError.
using ManifestTransport = std::function<std::string(const ManifestRequest&)>;

// GET over libcurl: only the User-Agent header of ours, redirects followed (at
// most 10, http and https only), certificates verified, no proxy.
std::string fetch_manifest(const ManifestRequest& request);

// fetch_manifest as a ManifestTransport.
const ManifestTransport& default_manifest_transport();

}  // namespace tessholm
