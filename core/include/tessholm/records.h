// The records of the news data. Plain values; fields stand in the order in
// which they are stored and shown.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessholm {

// One entry of a feed, as the feed reader delivers it.
struct FeedItem {
    std::string title;      // cleaned, never empty
    std::string url;        // normalised link, never empty
    std::string summary;    // cleaned description; may still hold markup as text
    std::string source;     // the entry's source or author, else the host of url
    std::string published;  // UTC text like utc_now() when readable, else the raw date text, else empty
    std::string feed_url;   // normalised address of the delivering feed
};

// One analysed article; also the element of data/articles.json.
struct ArticleRecord {
    std::string record_id;  // record_id(url): 64 lower-case hex digits
    std::string title;
    std::string url;
    std::string final_url;  // address after redirects, or url when the page failed
    std::string source;
    std::string published;
    std::string fetched_at;  // utc_text of the run's clock at analysis time
    std::int64_t relevance_score = 0;
    std::string relevance_label;
    std::vector<std::string> categories;
    std::string source_assessment;
    std::string summary;
    std::vector<std::string> key_points;
    std::vector<std::string> matched_keywords;
    bool content_available = false;
    std::string error;
    // Members of the stored record that this program does not know, in file
    // order: name and value as JSON text. A save writes them back unchanged
    // after the known fields; nothing else reads them.
    std::vector<std::pair<std::string, std::string>> extra_members;

    bool operator==(const ArticleRecord&) const = default;
};

// A group of similar articles; computed whenever needed, never stored.
struct TopicGroup {
    std::string topic_id;  // 16 lower-case hex digits
    std::string label;
    std::vector<std::string> article_ids;  // newest first
    std::string newest_published;
    std::string newest_seen;
    std::int64_t new_article_count = 0;
    std::string summary;
    std::vector<std::string> categories;  // union, sorted ascending
    std::vector<std::string> links;       // final_url of each member, in article_ids order
    // The other records of each member's article, in article_ids order: the
    // same page reached through another feed link. Empty when no member has any.
    std::vector<std::vector<std::string>> same_article_ids;

    bool operator==(const TopicGroup&) const = default;
};

}  // namespace tessholm
