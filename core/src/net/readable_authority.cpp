// The strict reading of a network location that a person's addresses get: the
// window opens only what the browser will read the same way.
#include "readable_authority.h"

#include "ip_address.h"
#include "tessholm/text/ascii.h"
#include "tessholm/text/utf8.h"
#include "uri_reference.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <string>

namespace tessholm {
namespace {

constexpr std::size_t MAX_LABEL_LENGTH = 63;
constexpr long MAX_PORT = 65535;

bool is_port(std::string_view text) {
    long value = 0;
    for (char c : text) {
        if (!is_ascii_digit(c)) return false;
        value = std::min(value * 10 + (c - '0'), MAX_PORT + 1);
    }
    return value <= MAX_PORT;
}

bool is_unreserved_or_sub_delimiter(char c) {
    return is_ascii_alphanumeric(c) || std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

// "v", hexadecimal digits, ".", then unreserved characters, sub-delimiters and ":".
bool is_future_ip_literal(std::string_view text) {
    if (!text.starts_with('v')) return false;
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot == 1 || dot + 1 == text.size()) return false;
    return std::all_of(text.begin() + 1, text.begin() + static_cast<std::ptrdiff_t>(dot), is_ascii_hex_digit) &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(dot) + 1, text.end(),
                       [](char c) { return c == ':' || is_unreserved_or_sub_delimiter(c); });
}

// What stands between the brackets; a zone may be written "%25" (escaped) or "%".
bool is_ip_literal(std::string_view text) {
    if (is_future_ip_literal(text)) return true;
    const std::size_t percent = text.find('%');
    if (percent != std::string_view::npos && text.substr(percent + 1, 2) == "25") {
        std::string unescaped(text.substr(0, percent + 1));
        unescaped += text.substr(percent + 3);
        return is_ipv6_address(unescaped);
    }
    return is_ipv6_address(text);
}

bool is_name_character(char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '_'; }

bool is_ascii_host_name(std::string_view name) {
    if (name.ends_with('.')) name.remove_suffix(1);
    while (true) {
        const std::string_view label = name.substr(0, name.find('.'));
        if (label.empty() || label.size() > MAX_LABEL_LENGTH || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), is_name_character))
            return false;
        if (label.size() == name.size()) return true;
        name.remove_prefix(label.size() + 1);
    }
}

// The name with its international labels in their xn-- form (UTS #46,
// nontransitional: "ß" stays a letter of its own); empty when ICU fails.
// Labels it finds fault with otherwise (hyphens, a leading combining mark,
// right-to-left text) are not refused for that: the name is judged by its
// xn-- form alone.
std::string ascii_form(std::string_view name) {
    static const UIDNA* idna = [] {
        UErrorCode error = U_ZERO_ERROR;
        return uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII, &error);
    }();
    if (idna == nullptr) return {};
    std::string ascii(name.size() * 4 + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        UErrorCode error = U_ZERO_ERROR;
        const int32_t length = uidna_nameToASCII_UTF8(idna, name.data(), static_cast<int32_t>(name.size()),
                                                      ascii.data(), static_cast<int32_t>(ascii.size()), &info, &error);
        ascii.resize(static_cast<std::size_t>(std::max<int32_t>(length, 0)));
        if (error != U_BUFFER_OVERFLOW_ERROR) return U_FAILURE(error) ? std::string() : ascii;
    }
    return {};
}

bool is_host_name(std::string_view host) {
    const std::string decoded = percent_decode(host);
    if (!is_valid_utf8(decoded)) return false;
    if (std::all_of(decoded.begin(), decoded.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return is_ascii_host_name(decoded);
    return is_ascii_host_name(ascii_form(decoded));
}

}  // namespace

AuthorityReading read_authority(std::string_view authority) {
    const std::size_t at = authority.find('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::string_view port;
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) return AuthorityReading::unreadable;
        const std::string_view after = host.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) return AuthorityReading::unreadable;
        port = after.empty() ? after : after.substr(1);
        if (!is_ip_literal(host.substr(1, close - 1)) || !is_port(port)) return AuthorityReading::unreadable;
        return AuthorityReading::with_host;
    }
    if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (!is_port(port)) return AuthorityReading::unreadable;
    if (host.empty()) return AuthorityReading::without_host;
    return is_host_name(host) ? AuthorityReading::with_host : AuthorityReading::unreadable;
}

}  // namespace tessholm
