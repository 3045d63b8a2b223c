// Web addresses as the rest of the program sees them: whether an address is a
// web address for a given use, the canonical form that decides a record's
// identity, and the host part as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessholm {

// Who asks whether an address is an http(s) address. Their rules differ on
// purpose, and only here:
enum class AddressUse {
    // A link in report.html: the scheme alone decides ("http" or "https" in
    // any case), so that a feed can plant no script or local-file link; the
    // browser reads the rest.
    report_link,
    // A redirect's target before it is resolved against the address that gave
    // it: only another scheme is refused; the resolved address is then judged
    // for fetching.
    redirect_target,
    // An address the fetcher asks: an http(s) scheme, "//" and a host as
    // written (user information and port taken off); libcurl reads the rest.
    fetch,
    // A line of the window's feed field and a link the window hands to the
    // browser: besides an http(s) scheme, "//" and a host, the host and port
    // must be readable as the browser reads them (see read_authority); any
    // address that is not is "no link", whatever its scheme.
    window,
};

enum class AddressVerdict {
    web_address,   // fit for the use
    no_link,       // no scheme, or (fetch aside) no "//" after it, or (window) an unreadable host or port
    other_scheme,  // a scheme other than http and https
    no_host,       // http(s) without a host (fetch: also without "//")
};

AddressVerdict judge_address(std::string_view address, AddressUse use);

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

// The parts of an absolute http or https address that name a host.
struct HttpAddress {
    std::string scheme;  // "http" or "https", lower-cased
    std::string host;    // lower-cased, without user information and port
    std::string path;    // as written
    std::string query;   // as written, without "?"; empty when there is none
};

// Nothing when the address is not absolute, not http(s) or names no host.
std::optional<HttpAddress> split_http_address(std::string_view url);

// Percent-decoded value of the first query parameter of that name that has a
// value ("+" stays as it is); nothing when there is none.
std::optional<std::string> query_parameter(std::string_view query, std::string_view name);

// Blanks, control characters and bytes outside ASCII as %XX, byte by byte, as
// redirect targets are made sendable; all other characters unchanged.
std::string sendable_address(std::string_view url);

}  // namespace tessholm
