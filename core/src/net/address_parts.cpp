// The parts of web addresses that the program looks into: scheme, host, path
// and query of an http(s) address, and one decoded query parameter.
#include "tessholm/net/web_address.h"

#include "tessholm/text/ascii.h"
#include "uri_reference.h"

namespace tessholm {

std::optional<HttpAddress> split_http_address(std::string_view url) {
    const UriReference parts = split_uri_reference(url);
    // Both are needed, so a relative address such as /a?b=1 and one without // such as mailto:a
    // yield nothing.
    if (!parts.scheme || !parts.authority) return std::nullopt;
    HttpAddress address;
    address.scheme = to_ascii_lower(*parts.scheme);
    if (address.scheme != "http" && address.scheme != "https") return std::nullopt;
    address.host = to_ascii_lower(host_of_authority(*parts.authority));
    if (address.host.empty()) return std::nullopt;
    address.path = parts.path;
    // A missing query and an empty one look the same to the caller.
    address.query = parts.query.value_or("");
    return address;
}

std::optional<std::string> query_parameter(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        const std::size_t equals = pair.find('=');
        // A name without "=" or with an empty value is passed over and the search goes on: for a
        // in a=&a=1 the result is 1. The name is compared after decoding, so the caller passes it
        // plain.
        if (equals != std::string_view::npos && equals + 1 < pair.size() &&
            percent_decode(pair.substr(0, equals)) == name)
            return percent_decode(pair.substr(equals + 1));
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::string sendable_address(std::string_view url) { return percent_encode_unsafe_bytes(url); }

}  // namespace tessholm
