// A one-line rating of an article's source by the host of its address.
#include "tessholm/analysis/source_rating.h"
#include "tessholm/net/web_address.h"
#include "tessholm/text/text.h"

#include <algorithm>

namespace tessholm {
namespace {

// The lower-cased host without a port: everything from the first ":" goes.
std::string rated_host(std::string_view url) {
    std::string host = to_lower(readable_host_part(url));
    host.erase(std::min(host.find(':'), host.size()));
    return host;
}

template <std::size_t N>
bool contains_any(const std::string& host, const std::array<std::string_view, N>& markers) {
    return std::any_of(markers.begin(), markers.end(),
                       [&](std::string_view marker) { return host.find(marker) != std::string::npos; });
}

}  // namespace

std::string assess_source(std::string_view url) {
    const std::string host = rated_host(url);
    if (contains_any(host, MEDIA_DOMAINS)) return std::string(MEDIA_SOURCE_TEXT);
    if (contains_any(host, OFFICIAL_DOMAIN_MARKERS)) return std::string(OFFICIAL_SOURCE_TEXT);
    return std::string(UNVERIFIED_SOURCE_TEXT);
}

}  // namespace tessholm
