// The host part of an address, read leniently: an address whose network
// location cannot be read counts as one without host.
#include "tessholm/net/web_address.h"

#include <optional>

#include "ip_address.h"
#include "tessholm/text/ascii.h"
#include "uri_reference.h"

namespace tessholm {
namespace {

// The network location: what follows "//" after the scheme (or at the very
// start), up to "/", "?" or "#"; nothing when there is no such "//".
std::optional<std::string_view> network_location(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon != std::string_view::npos && is_valid_uri_scheme(url.substr(0, colon))) url.remove_prefix(colon + 1);
    if (!url.starts_with("//")) return std::nullopt;
    url.remove_prefix(2);
    return url.substr(0, url.find_first_of("/?#"));
}

// A location is unreadable when a square bracket lacks its partner or the
// bracketed host is no IPv6 address.
bool is_readable(std::string_view location) {
    const bool has_open = location.find('[') != std::string_view::npos;
    const bool has_close = location.find(']') != std::string_view::npos;
    if (has_open != has_close) return false;
    if (!has_open) return true;
    const std::size_t at = location.rfind('@');
    const std::string_view host_and_port = at == std::string_view::npos ? location : location.substr(at + 1);
    if (!host_and_port.starts_with('[')) return false;
    const std::size_t close = host_and_port.find(']');
    if (close == std::string_view::npos) return false;
    const std::string_view after = host_and_port.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) return false;
    return is_ipv6_address(host_and_port.substr(1, close - 1));
}

}  // namespace

std::string readable_host_part(std::string_view url) {
    const auto location = network_location(url);
    if (!location || !is_readable(*location)) return {};
    return std::string(*location);
}

}  // namespace tessholm
