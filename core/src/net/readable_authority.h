// The network location of an address read as the window's browser reads it.
#pragma once

#include <string_view>

namespace tessholm {

enum class AuthorityReading { unreadable, without_host, with_host };

// Reads user information (up to the first "@", anything goes), host and port.
// Readable are: a port of digits up to 65535 or none; a host that is empty, a
// bracketed IPv6 address (a zone after "%" or "%25") or "v<hex>.<text>"
// literal, or a host name whose labels, once percent escapes are decoded and
// international labels put in their xn-- form, hold letters, digits, "-" and
// "_", 1 to 63 of them, neither beginning nor ending with "-" (only the last
// label may be empty: a trailing dot).
AuthorityReading read_authority(std::string_view authority);

}  // namespace tessholm
