// Canonical addresses and the record ids derived from them.
#include <algorithm>

#include "tessholm/net/web_address.h"

#include "tessholm/text/ascii.h"
#include "tessholm/text/text.h"
#include "uri_reference.h"

namespace tessholm {
namespace {

// Length of the scheme at the start of the address (without ":"), or 0 when
// the text before the first ":" is no scheme.
std::size_t scheme_length(std::string_view address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || !is_valid_uri_scheme(address.substr(0, colon))) {
        return 0;
    }
    return colon;
}

// Schemes whose last path segment may carry ";parameters" (the empty scheme
// stands for a relative address).
bool carries_path_parameters(std::string_view lower_case_scheme) {
    static constexpr std::string_view SCHEMES[] = {"",     "ftp",   "hdl", "prospero", "http", "imap", "https", "shttp",
                                                   "rtsp", "rtspu", "sip", "sips",     "mms",  "sftp", "tel"};
    return std::find(std::begin(SCHEMES), std::end(SCHEMES), lower_case_scheme) != std::end(SCHEMES);
}

// The address without its fragment, put together again from its parts:
// scheme lower-cased, an empty query and empty path parameters left out.
std::string without_fragment(std::string_view address) {
    address = address.substr(0, address.find('#'));

    const std::string scheme = to_ascii_lower(address.substr(0, scheme_length(address)));
    std::string_view rest = scheme.empty() ? address : address.substr(scheme.size() + 1);

    std::string_view network_location;
    if (rest.starts_with("//")) {
        network_location = rest.substr(0, std::min(rest.find_first_of("/?", 2), rest.size()));
        rest.remove_prefix(network_location.size());
    }

    const std::size_t question_mark = rest.find('?');
    std::string_view path = rest.substr(0, question_mark);
    const std::string_view query = question_mark == std::string_view::npos ? "" : rest.substr(question_mark + 1);

    if (carries_path_parameters(scheme)) {
        // The parameters start at the first ";" of the last path segment.
        const std::size_t last_slash = path.rfind('/');
        const std::size_t semicolon = path.find(';', last_slash == std::string_view::npos ? 0 : last_slash);
        if (!path.empty() && semicolon == path.size() - 1) {
            path.remove_suffix(1);
        }
    }

    std::string result;
    result.reserve(address.size());
    if (!scheme.empty()) {
        result.append(scheme).append(":");
    }
    result.append(network_location).append(path);
    if (!query.empty()) {
        result.append("?").append(query);
    }
    return result;
}

}  // namespace

std::string normalize_url(std::string_view url) {
    std::string address = clean_text(url);
    if (address.find('#') != std::string::npos) {
        address = without_fragment(address);
    }
    // Cleaning left no white space at the start; cutting the fragment may
    // have left some at the end.
    return std::string(trim_white_space(address));
}

std::string record_id(std::string_view url) { return sha256_hex(normalize_url(url)); }

}  // namespace tessholm
