// Web addresses as the fetcher handles them: split into their parts, redirect
// targets made sendable and resolved against the address that gave them.
// Nothing here decodes, re-encodes or normalises beyond what is named.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessholm {

// The five parts of an address or reference (RFC 3986, appendix B). A scheme
// counts only when it is a valid one (a letter, then letters, digits, "+-.").
struct UriReference {
    std::optional<std::string> scheme;
    std::optional<std::string> authority;  // set when "//" follows the scheme position
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

// A letter, then letters, digits, "+", "-" and ".".
bool is_valid_uri_scheme(std::string_view text);

// The scheme alone, as split_uri_reference finds it.
std::optional<std::string_view> uri_scheme(std::string_view text);

UriReference split_uri_reference(std::string_view text);
std::string compose_uri(const UriReference& parts);

// The host of an authority: user information and port removed, brackets of an
// IPv6 literal kept.
std::string_view host_of_authority(std::string_view authority);

// "%XX" becomes its byte; a "%" without two hexadecimal digits stays.
std::string percent_decode(std::string_view text);

// Blanks, control characters and bytes outside ASCII as %XX, byte by byte; all
// other characters unchanged.
std::string percent_encode_unsafe_bytes(std::string_view text);

// Resolves a reference against an absolute base address (RFC 3986, 5.2.2).
std::string resolve_reference(std::string_view base, std::string_view reference);

}  // namespace tessholm
