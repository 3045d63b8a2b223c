/*
 * Splits addresses into scheme, authority, path, query and fragment, joins them again, and
 * resolves references against a base. resolve_reference splits both texts, takes each part from
 * the reference or the base, removes dot segments from the path and hands the result to
 * compose_uri. The optionals keep an absent part apart from an empty one, so composing a split
 * address gives back the same text. No state is shared between calls, and a returned string_view
 * points into the argument, which has to outlive it.
 */
#include "uri_reference.h"

#include <algorithm>

#include "tessholm/text/ascii.h"

namespace tessholm {

namespace {

bool starts_with(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

void remove_last_segment(std::string& output) {
    // "/a/b" becomes "/a". Without a slash the output is emptied, so a ".." too many stops at the
    // root instead of failing.
    const std::size_t slash = output.rfind('/');
    output.erase(slash == std::string::npos ? 0 : slash);
}

// RFC 3986, 5.2.4.
std::string remove_dot_segments(std::string_view path) {
    std::string input(path);
    std::string output;
    // Each branch shortens the input, which is what ends the loop. "/a/b/../c" moves "/a" and "/b"
    // to the output, then "/../c" becomes "/c" and drops "/b", giving "/a/c".
    while (!input.empty()) {
        if (starts_with(input, "../")) {
            input.erase(0, 3);
        } else if (starts_with(input, "./")) {
            input.erase(0, 2);
        } else if (starts_with(input, "/./")) {
            input.replace(0, 3, "/");
        } else if (input == "/.") {
            input = "/";
        } else if (starts_with(input, "/../")) {
            input.replace(0, 4, "/");
            remove_last_segment(output);
        } else if (input == "/..") {
            // The slash stays in the input so that a closing ".." still names a directory:
            // "/a/b/.." gives "/a/".
            input = "/";
            remove_last_segment(output);
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            // Searching from 1 keeps a leading slash with its segment and makes the length at
            // least 1.
            const std::size_t end = input.find('/', 1);
            const std::size_t length = end == std::string::npos ? input.size() : end;
            output.append(input, 0, length);
            input.erase(0, length);
        }
    }
    return output;
}

// RFC 3986, 5.2.3.
std::string merge_paths(const UriReference& base, std::string_view reference_path) {
    if (base.authority && base.path.empty()) {
        std::string merged(1, '/');
        merged += reference_path;
        return merged;
    }
    // Keeps the base up to and including its last slash: "/a/b" with "c" gives "/a/c".
    const std::size_t slash = base.path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1);
    return directory + std::string(reference_path);
}

}  // namespace

bool is_valid_uri_scheme(std::string_view text) {
    if (text.empty() || !is_ascii_letter(text.front())) {
        return false;
    }
    for (char c : text) {
        if (!is_ascii_alphanumeric(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

std::optional<std::string_view> uri_scheme(std::string_view text) {
    // The colon must come before any other delimiter: "a/b:c" has no scheme, while "localhost:80"
    // has the scheme "localhost".
    const std::size_t scheme_end = text.find_first_of(":/?#");
    if (scheme_end == std::string_view::npos || text[scheme_end] != ':' ||
        !is_valid_uri_scheme(text.substr(0, scheme_end)))
        return std::nullopt;
    return text.substr(0, scheme_end);
}

UriReference split_uri_reference(std::string_view text) {
    UriReference parts;
    std::size_t pos = 0;
    if (const auto scheme = uri_scheme(text)) {
        parts.scheme = std::string(*scheme);
        pos = scheme->size() + 1;
    }
    if (text.substr(pos, 2) == "//") {
        const std::size_t end = std::min(text.find_first_of("/?#", pos + 2), text.size());
        parts.authority = std::string(text.substr(pos + 2, end - pos - 2));
        pos = end;
    }
    const std::size_t path_end = std::min(text.find_first_of("?#", pos), text.size());
    parts.path = std::string(text.substr(pos, path_end - pos));
    pos = path_end;
    if (pos < text.size() && text[pos] == '?') {
        const std::size_t query_end = std::min(text.find('#', pos), text.size());
        parts.query = std::string(text.substr(pos + 1, query_end - pos - 1));
        pos = query_end;
    }
    // Whatever is left here starts with "#", since the path and query steps stop only there or at
    // the end.
    if (pos < text.size()) {
        parts.fragment = std::string(text.substr(pos + 1));
    }
    return parts;
}

std::string compose_uri(const UriReference& parts) {
    std::string text;
    if (parts.scheme) {
        text += *parts.scheme + ":";
    }
    if (parts.authority) {
        text += "//" + *parts.authority;
    }
    text += parts.path;
    if (parts.query) {
        text += "?" + *parts.query;
    }
    if (parts.fragment) {
        text += "#" + *parts.fragment;
    }
    return text;
}

std::string_view host_of_authority(std::string_view authority) {
    // The last "@" counts, so one inside the user information does not end up in the host:
    // "u:p@h:80" gives "h".
    const std::size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (!host.empty() && host.front() == '[') {
        // Colons inside the brackets are part of the host, so "[::1]:80" gives "[::1]". Without a
        // closing bracket the whole rest is returned.
        const std::size_t bracket = host.find(']');
        return bracket == std::string_view::npos ? host : host.substr(0, bracket + 1);
    }
    return host.substr(0, host.find(':'));
}

std::string percent_decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
            hex_digit_value(text[i + 2]) >= 0) {
            // The result is not scanned again: "%2541" gives "%41", not "A".
            decoded.push_back(static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2])));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

std::string percent_encode_unsafe_bytes(std::string_view text) {
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        // A plain char may be negative, which would break both the range test and the table index.
        const auto byte = static_cast<unsigned char>(c);
        // "%" is left alone, so existing escapes are not encoded twice and a second call changes
        // nothing.
        if (byte <= 0x20 || byte >= 0x7F) {
            encoded += '%';
            encoded += HEX_DIGITS[byte >> 4];
            encoded += HEX_DIGITS[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::string resolve_reference(std::string_view base_text, std::string_view reference_text) {
    const UriReference base = split_uri_reference(base_text);
    const UriReference reference = split_uri_reference(reference_text);
    if (reference.scheme) {
        UriReference target = reference;
        target.path = remove_dot_segments(reference.path);
        return compose_uri(target);
    }
    UriReference target;
    target.scheme = base.scheme;
    if (reference.authority) {
        target.authority = reference.authority;
        target.path = remove_dot_segments(reference.path);
        target.query = reference.query;
    } else {
        target.authority = base.authority;
        if (reference.path.empty()) {
            target.path = base.path;
            // An empty reference keeps the base query, while "?" alone replaces it with an empty
            // one.
            target.query = reference.query ? reference.query : base.query;
        } else {
            target.path =
                remove_dot_segments(reference.path.front() == '/' ? reference.path : merge_paths(base, reference.path));
            target.query = reference.query;
        }
    }
    // The fragment of the base is never inherited.
    target.fragment = reference.fragment;
    return compose_uri(target);
}

}  // namespace tessholm
