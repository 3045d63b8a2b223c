// Whether an address is an http(s) address, for each use that asks.
#include "readable_authority.h"
#include "tessholm/net/web_address.h"
#include "tessholm/text/ascii.h"
#include "uri_reference.h"

#include <optional>

namespace tessholm {
namespace {

bool is_web_scheme(std::string_view scheme) {
    return equals_ignoring_ascii_case(scheme, "http") || equals_ignoring_ascii_case(scheme, "https");
}

AddressVerdict judge_for_window(const UriReference& parts) {
    if (!parts.scheme || !parts.authority) return AddressVerdict::no_link;
    const AuthorityReading authority = read_authority(*parts.authority);
    // Asked before the scheme, so an unreadable authority gives no_link even when the scheme is
    // neither http nor https.
    if (authority == AuthorityReading::unreadable) return AddressVerdict::no_link;
    if (!is_web_scheme(*parts.scheme)) return AddressVerdict::other_scheme;
    return authority == AuthorityReading::with_host ? AddressVerdict::web_address : AddressVerdict::no_host;
}

}  // namespace

AddressVerdict judge_address(std::string_view address, AddressUse use) {
    // The report asks for every link it writes: the scheme alone is read without taking the address apart.
    if (use == AddressUse::report_link || use == AddressUse::redirect_target) {
        const std::optional<std::string_view> scheme = uri_scheme(address);
        if (scheme && !is_web_scheme(*scheme)) return AddressVerdict::other_scheme;
        // A redirect target without a scheme is taken as relative and counts as a web address,
        // while a report link needs a scheme. Neither use looks at the host here.
        return scheme || use == AddressUse::redirect_target ? AddressVerdict::web_address : AddressVerdict::no_link;
    }
    const UriReference parts = split_uri_reference(address);
    if (use == AddressUse::window) return judge_for_window(parts);
    if (!parts.scheme) return AddressVerdict::no_link;
    if (!is_web_scheme(*parts.scheme)) return AddressVerdict::other_scheme;
    // For the remaining uses, a web scheme with no authority or with an empty host is no_host,
    // whereas the window use answers no_link when the authority is missing.
    return parts.authority && !host_of_authority(*parts.authority).empty() ? AddressVerdict::web_address
                                                                           : AddressVerdict::no_host;
}

}  // namespace tessholm
