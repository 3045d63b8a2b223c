// Topic grouping: gathers the stored articles into topics, one per event, by
// the words their titles share and by time: an event is reported within days,
// so only titles dated close together are compared. Topics are never stored;
// they are computed afresh from all records whenever the window or a report
// needs them. Everything here is pure and may run on any thread.
#pragma once

#include "tessholm/records.h"

#include <chrono>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tessholm {

// Record ids of the articles that the latest fetch run saw for the first time.
using RecordIdSet = std::unordered_set<std::string>;

// Lower-case words that never count as title tokens. A word that holds one of
// them of MIN_CONTAINED_STOPWORD_LENGTH letters or more does not count either:
// "Tessholmer", "Nordseeinsel" name the watched subject, which every stored
// title shares, and no event.
extern const std::set<std::string, std::less<>> TOPIC_STOPWORDS;
inline constexpr std::size_t MIN_CONTAINED_STOPWORD_LENGTH = 6;

// Two titles are compared only when their date-times lie at most this far
// apart; chains of such titles still form one topic. Measured with
// bench/topic_quality.cpp: three days keep the reports of one event together.
inline constexpr std::chrono::hours TOPIC_TIME_WINDOW{72};

inline constexpr std::size_t MIN_TOPIC_TOKEN_LENGTH = 4;
inline constexpr std::size_t MIN_PLURAL_STEM_TOKEN_LENGTH = 8;
inline constexpr std::string_view PRIZE_DRAW_SUFFIX = "verlosung";
inline constexpr std::size_t MIN_PRIZE_DRAW_PREFIX_LENGTH = 6;
inline constexpr std::size_t SHARED_TOKENS_ALWAYS_SIMILAR = 3;
// A shared token this long, with one more shared token, makes two titles
// similar; alone it is too weak ("offenbar", "Frankreich").
inline constexpr std::size_t LONG_SHARED_TOKEN_LENGTH = 8;
inline constexpr std::size_t SHARED_TOKENS_FOR_RATIOS = 2;
inline constexpr double MIN_JACCARD_RATIO = 0.38;
inline constexpr double MIN_CONTAINMENT_RATIO = 0.65;
inline constexpr std::size_t TOPIC_ID_LENGTH = 16;
inline constexpr std::size_t FALLBACK_SUMMARY_TITLES = 3;
inline constexpr std::size_t TOPIC_SUMMARY_SENTENCES = 3;

// The topics of all records, ordered by their newest members, newest first;
// members newest first. Every record belongs to exactly one topic: as a member
// or, when it is the same article as a member (read at the same address under
// a similar title), among that member's same_article_ids.
std::vector<TopicGroup> build_topic_groups(const std::vector<ArticleRecord>& records, const RecordIdSet& new_ids = {});

// For records whose categories changed after grouping: the topics that hold
// one of the changed ids collect their categories anew from their members,
// found by id (a later record with the same id replacing an earlier one).
void renew_topic_categories(std::vector<TopicGroup>& topics, const std::vector<ArticleRecord>& records,
                            const RecordIdSet& changed_ids);

// Report order: topics with new articles first, then the others, each part
// newest first (stable). Points into topics.
std::vector<const TopicGroup*> _sorted_topics(const std::vector<TopicGroup>& topics);

// Every record id of the topic: its members' and their same articles'.
std::vector<std::string> topic_record_ids(const TopicGroup& topic);

// First 16 hex digits of the SHA-256 of the ids joined with "|".
std::string topic_id(const std::vector<std::string>& article_ids);

}  // namespace tessholm
