// Turns one RSS 2.0, RSS 1.0 or Atom document into its items, in document
// order, by one set of rules for all three: elements are found by their
// lower-cased local name at any depth inside an item, and the first one with
// text wins. The document must be well-formed XML; it is read with expat,
// which expands the document's own entities but never loads anything from
// outside and refuses entity expansions out of proportion to the document.
#pragma once

#include "tessholm/net/stop_signal.h"
#include "tessholm/records.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

// A feed that cannot be read; what() is the German message that the user gets
// to see, naming line and column for XML faults.
class FeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A longer title is cut to its first CUT_TITLE_LENGTH characters, back to the
// last blank among them, with "..." appended, as key points are.
inline constexpr std::size_t MAX_TITLE_LENGTH = 1000;
inline constexpr std::size_t CUT_TITLE_LENGTH = 997;

// The items of the document (bytes; encoding from byte-order mark or XML
// declaration). Items without title or link are passed over; every item gets
// feed_url as given. Throws FeedError when the document is not well-formed or
// its encoding cannot be read. Pure; safe on any thread.
std::vector<FeedItem> parse_feed(std::string_view document, std::string_view feed_url);

// Fetches the address (fetch_bytes, default time limit) and parses the body
// with the address as feed_url. Throws FetchError or FeedError; FetchStopped
// once stop is set.
std::vector<FeedItem> fetch_feed(std::string_view feed_url, const StopSignal* stop = nullptr);

}  // namespace tessholm
