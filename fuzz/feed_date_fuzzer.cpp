// The feed date reader over arbitrary date texts, reached the way feeds reach
// it: as the pubDate of an item. A date is either read into a real UTC time
// stamp or kept as the cleaned text, and a time stamp it wrote stays as it is.
#include "fuzz_support.h"
#include "tessholm/intake/feed_parser.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

using namespace tessholm;

namespace {

// Text that XML allows as character data: valid UTF-8 without control characters other than tab, LF and CR.
bool is_xml_text(std::string_view text) {
    if (!is_valid_utf8(text)) return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    }
    // U+FFFE and U+FFFF are no XML characters either.
    return text.find("\xEF\xBF\xBE") == std::string_view::npos && text.find("\xEF\xBF\xBF") == std::string_view::npos;
}

std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\r': out += "&#13;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string published_of(std::string_view date_text) {
    const auto items =
        parse_feed("<rss><channel><item><title>Tessholm</title><link>https://a.example/</link><pubDate>" +
                       escaped(date_text) + "</pubDate></item></channel></rss>",
                   "https://a.example/feed");
    fuzz::require(items.size() == 1, "the item is read");
    return items.front().published;
}

// "YYYY-MM-DDTHH:MM:SS+00:00" naming a real calendar time.
bool is_utc_time_stamp(const std::string& text) {
    std::tm parts{};
    char tail[8] = {};
    if (text.size() != 25 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%7s", &parts.tm_year, &parts.tm_mon,
                                         &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, tail) != 7)
        return false;
    if (std::string_view(tail) != "+00:00") return false;
    const int year = parts.tm_year;
    const int month = parts.tm_mon;
    const int day = parts.tm_mday;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    const std::time_t seconds = timegm(&parts);
    // timegm carries days beyond the month over; a real date comes back as it was.
    return seconds != -1 && parts.tm_year + 1900 == year && parts.tm_mon + 1 == month && parts.tm_mday == day &&
           parts.tm_hour < 24 && parts.tm_min < 60 && parts.tm_sec < 60;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view date_text(reinterpret_cast<const char*>(data), size);
    if (!is_xml_text(date_text)) return 0;
    const std::string published = published_of(date_text);
    const std::string cleaned = clean_text(date_text);
    if (published == cleaned) return 0;
    fuzz::require(is_utc_time_stamp(published), "a date that was read is a real UTC time stamp");
    fuzz::require(published_of(published) == published, "a UTC time stamp stays as it is");
    return 0;
}
