// Helpers of topic grouping, shared between its source files and reachable by
// the tests. Not part of the library's interface.
#pragma once

#include "tessholm/records.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm::detail {

using TopicTokens = std::set<std::string>;

// An instant in UTC, to the microsecond.
using TopicDateTime = std::chrono::sys_time<std::chrono::microseconds>;

// Year 1, January 1, 00:00:00 UTC: the date-time of whatever has no readable date.
inline constexpr TopicDateTime EARLIEST_DATE_TIME =
    std::chrono::sys_days{std::chrono::year{1} / std::chrono::January / 1};

// The title less a trailing separator (white space, a dash or vertical bar,
// white space) followed by exactly the source (case and white space around it
// ignored); the title itself when it has no such ending. The source's name
// says nothing about the event a title reports.
std::string_view _title_without_source(std::string_view title, std::string_view source);

// The distinct title words of 4 or more letters that are no stop words, with
// plural and prize-draw stems added.
TopicTokens _topic_tokens(std::string_view title);
// The same tokens as a list in ascending order, without a tree's allocations.
std::vector<std::string> _topic_token_list(std::string_view title);

// Whether the word is a stop word: one of TOPIC_STOPWORDS or a word holding
// one of its longer members.
bool is_topic_stopword(std::string_view word);

// The similarity rule, from what two token sets share: their sizes, the
// number of shared tokens and whether one of those is long.
bool token_counts_are_similar(std::size_t size_a, std::size_t size_b, std::size_t shared_count, bool shares_long_token);

bool _topics_are_similar(const TopicTokens& a, const TopicTokens& b);

// Whether two date-times lie close enough for their titles to be compared.
bool _topics_are_close(TopicDateTime a, TopicDateTime b);

// The topic of each title, numbered from 0 in the order in which the topics
// first appear: titles of one topic are joined by a chain of titles that are
// similar and close in time. The titles come newest first, with their times.
std::vector<std::size_t> _connected_titles(const std::vector<std::string_view>& titles,
                                           const std::vector<TopicDateTime>& times);

// For records sorted newest first, with their date-times: the position of the
// record that stands for each one's article, its own when it is an article of
// its own. Records are one article when they were read at the same address
// (final_url) under similar titles, dated close together; the one fetched
// first stands for them.
std::vector<std::size_t> _same_articles(const std::vector<const ArticleRecord*>& sorted,
                                        const std::vector<TopicDateTime>& times);

// An ISO 8601 date or date-time ("Z" standing for +00:00); none when it
// cannot be read. A value without offset counts as UTC.
std::optional<TopicDateTime> read_iso_date_time(std::string_view text);

// The record's published time, else its fetch time, else the earliest date-time.
TopicDateTime _topic_datetime(const ArticleRecord& record);

// The topic's newest_published, else its newest_seen, else the earliest date-time.
TopicDateTime _topic_value_datetime(const TopicGroup& topic);

// The title less a trailing part set off by a dash or a vertical bar.
std::string _topic_label(const ArticleRecord& record);

// The topic summary: the label with an extract of the readable summaries, or
// one of two fixed texts naming the members' titles.
std::string _compose_topic_summary(const std::vector<const ArticleRecord*>& members, std::string_view label);

}  // namespace tessholm::detail
