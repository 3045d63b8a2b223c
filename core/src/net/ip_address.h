// IP address literals as written in addresses.
#pragma once

#include <string_view>

namespace tessholm {

// Dotted decimal, four numbers 0 to 255 without leading zeros.
bool is_ipv4_address(std::string_view text);

// Up to eight groups of one to four hexadecimal digits, at most one "::"
// standing for omitted groups, optionally an IPv4 address as the last two
// groups, and optionally a non-empty zone after "%".
bool is_ipv6_address(std::string_view text);

}  // namespace tessholm
