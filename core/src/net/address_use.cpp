// Whether an address is an http(s) address, for each use that asks.
#include "readable_authority.h"
#include "tessholm/net/web_address.h"
#include "tessholm/text/ascii.h"
#include "uri_reference.h"

namespace tessholm {
namespace {

bool is_web_scheme(std::string_view scheme) {
    return equals_ignoring_ascii_case(scheme, "http") || equals_ignoring_ascii_case(scheme, "https");
}

AddressVerdict judge_for_window(const UriReference& parts) {
    if (!parts.scheme || !parts.authority) return AddressVerdict::no_link;
    const AuthorityReading authority = read_authority(*parts.authority);
    if (authority == AuthorityReading::unreadable) return AddressVerdict::no_link;
    if (!is_web_scheme(*parts.scheme)) return AddressVerdict::other_scheme;
    return authority == AuthorityReading::with_host ? AddressVerdict::web_address : AddressVerdict::no_host;
}

}  // namespace

AddressVerdict judge_address(std::string_view address, AddressUse use) {
    const UriReference parts = split_uri_reference(address);
    switch (use) {
        case AddressUse::redirect_target:
            return parts.scheme && !is_web_scheme(*parts.scheme) ? AddressVerdict::other_scheme
                                                                  : AddressVerdict::web_address;
        case AddressUse::window: return judge_for_window(parts);
        case AddressUse::report_link:
        case AddressUse::fetch: break;
    }
    if (!parts.scheme) return AddressVerdict::no_link;
    if (!is_web_scheme(*parts.scheme)) return AddressVerdict::other_scheme;
    if (use == AddressUse::report_link) return AddressVerdict::web_address;
    return parts.authority && !host_of_authority(*parts.authority).empty() ? AddressVerdict::web_address
                                                                            : AddressVerdict::no_host;
}

}  // namespace tessholm
