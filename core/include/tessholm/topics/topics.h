// Topic grouping: gathers the stored articles into topics by the words their
// titles share. Topics are never stored; they are computed afresh from all
// records whenever the window or a report needs them. Everything here is pure
// and may run on any thread.
#pragma once

#include "tessholm/records.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tessholm {

// Record ids of the articles that the latest fetch run saw for the first time.
using RecordIdSet = std::unordered_set<std::string>;

// Lower-case words that never count as title tokens.
extern const std::set<std::string, std::less<>> TOPIC_STOPWORDS;

inline constexpr std::size_t MIN_TOPIC_TOKEN_LENGTH = 4;
inline constexpr std::size_t MIN_PLURAL_STEM_TOKEN_LENGTH = 8;
inline constexpr std::string_view PRIZE_DRAW_SUFFIX = "verlosung";
inline constexpr std::size_t MIN_PRIZE_DRAW_PREFIX_LENGTH = 6;
inline constexpr std::size_t SHARED_TOKENS_ALWAYS_SIMILAR = 3;
inline constexpr std::size_t LONG_SHARED_TOKEN_LENGTH = 8;
inline constexpr std::size_t SHARED_TOKENS_FOR_RATIOS = 2;
inline constexpr double MIN_JACCARD_RATIO = 0.38;
inline constexpr double MIN_CONTAINMENT_RATIO = 0.65;
inline constexpr std::size_t TOPIC_ID_LENGTH = 16;
inline constexpr std::size_t FALLBACK_SUMMARY_TITLES = 3;
inline constexpr std::size_t TOPIC_SUMMARY_SENTENCES = 3;

// The topics of all records, ordered by their newest members, newest first;
// members newest first. Every record belongs to exactly one topic.
std::vector<TopicGroup> build_topic_groups(const std::vector<ArticleRecord>& records, const RecordIdSet& new_ids = {});

// For records whose categories changed after grouping: the topics that hold
// one of the changed ids collect their categories anew from their members,
// found by id (a later record with the same id replacing an earlier one).
void renew_topic_categories(std::vector<TopicGroup>& topics, const std::vector<ArticleRecord>& records,
                            const RecordIdSet& changed_ids);

// Report order: topics with new articles first, then the others, each part
// newest first (stable). Points into topics.
std::vector<const TopicGroup*> _sorted_topics(const std::vector<TopicGroup>& topics);

// First 16 hex digits of the SHA-256 of the ids joined with "|".
std::string topic_id(const std::vector<std::string>& article_ids);

}  // namespace tessholm
