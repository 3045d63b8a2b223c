// The feed reader over arbitrary documents: it either throws FeedError with a
// message or delivers items that keep the promises of FeedItem.
#include "fuzz_support.h"
#include "tessholm/intake/feed_parser.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tessholm;

namespace {
constexpr std::string_view FEED_URL = "https://feeds.example/tessholm.xml";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    std::vector<FeedItem> items;
    try {
        items = parse_feed(document, FEED_URL);
    } catch (const FeedError& error) {
        fuzz::require(*error.what() != '\0', "a feed error carries a message");
        return 0;
    }
    for (const FeedItem& item : items) {
        fuzz::require(!item.title.empty() && !item.url.empty(), "every item has a title and a link");
        fuzz::require(item.feed_url == FEED_URL, "every item carries the feed's address");
        // expat hands over UTF-8 whatever the document's encoding.
        for (const std::string* text : {&item.title, &item.url, &item.summary, &item.source, &item.published})
            fuzz::require(is_valid_utf8(*text), "item texts are UTF-8");
        for (const std::string* text : {&item.title, &item.summary, &item.published})
            fuzz::require(fuzz::is_one_clean_line(*text), "item texts are cleaned");
        // A source taken from the link's host is the host as the link writes it, which
        // may end in a blank ("https://a.example /"); it is one line all the same.
        fuzz::require(fuzz::is_one_clean_line(trim_white_space(item.source)), "the source is one line");
    }
    return 0;
}
