// The host part of an address, read leniently: an address whose network
// location cannot be read counts as one without host.
#include "tessholm/net/web_address.h"

#include <cstdint>
#include <optional>
#include <vector>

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

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (true) {
        const std::size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

// Dotted decimal, four numbers 0 to 255 without leading zeros.
bool is_ipv4_address(std::string_view text) {
    const auto numbers = split(text, '.');
    if (numbers.size() != 4) return false;
    for (auto number : numbers) {
        if (number.empty() || number.size() > 3 || (number.size() > 1 && number.front() == '0')) return false;
        int value = 0;
        for (char c : number) {
            if (!is_ascii_digit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
    }
    return true;
}

// Up to eight groups of one to four hexadecimal digits, at most one "::"
// standing for omitted groups, optionally an IPv4 address as the last two
// groups, and optionally a non-empty zone after "%".
bool is_ipv6_address(std::string_view text) {
    const std::size_t percent = text.find('%');
    if (percent != std::string_view::npos) {
        const std::string_view zone = text.substr(percent + 1);
        if (zone.empty() || zone.find('%') != std::string_view::npos) return false;
        text = text.substr(0, percent);
    }
    const std::size_t gap = text.find("::");
    if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) return false;

    std::size_t group_count = 0;
    auto count_groups = [&](std::string_view side, bool may_end_in_ipv4) {
        if (side.empty()) return true;
        const auto groups = split(side, ':');
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const std::string_view group = groups[i];
            if (may_end_in_ipv4 && i + 1 == groups.size() && group.find('.') != std::string_view::npos) {
                if (!is_ipv4_address(group)) return false;
                group_count += 2;
                continue;
            }
            if (group.empty() || group.size() > 4) return false;
            for (char c : group) {
                if (!is_ascii_hex_digit(c)) return false;
            }
            ++group_count;
        }
        return true;
    };
    if (gap == std::string_view::npos) return count_groups(text, true) && group_count == 8;
    return count_groups(text.substr(0, gap), false) && count_groups(text.substr(gap + 2), true) && group_count < 8;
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
