// Web addresses as the rest of the program sees them: the canonical form that
// decides a record's identity, and the host part as written.
#pragma once

#include <string>
#include <string_view>

namespace tessholm {

// Canonical form of an address: cleaned, fragment removed (scheme lower-cased,
// empty query and empty path parameters dropped when a fragment was present),
// trailing white space removed.
std::string normalize_url(std::string_view url);

// SHA-256 of the UTF-8 form of normalize_url(url), as 64 lower-case hex digits.
std::string record_id(std::string_view url);

// The host part of an address as written (case, user information and port
// kept): what follows the "//" after the scheme, up to "/", "?" or "#".
// Empty when there is no "//" or when it cannot be read (a square bracket
// without its partner, or a bracketed part that is no IPv6 address).
std::string readable_host_part(std::string_view url);

}  // namespace tessholm
