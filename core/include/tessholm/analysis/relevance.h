// Relevance: how strongly an article concerns the island, by keyword hits in
// its title and text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

inline constexpr int TITLE_HIT_POINTS = 24;
inline constexpr int TEXT_HIT_POINTS = 8;
inline constexpr int ANY_MATCH_BONUS = 12;
inline constexpr int MAX_RELEVANCE_SCORE = 100;
inline constexpr int TITLE_HIT_MIN_SCORE = 58;
inline constexpr int HIGH_RELEVANCE_MIN_SCORE = 75;
inline constexpr int MEDIUM_RELEVANCE_MIN_SCORE = 40;

struct RelevanceAssessment {
    int score = 0;                              // 0 to 100
    std::string label;                          // "hoch", "mittel" or "niedrig"
    std::vector<std::string> matched_keywords;  // in list order, spelled as in the list
};

// Keywords match as case-insensitive substrings, without word boundaries
// ("Tessholm" matches "Tessholmer"). Each keyword counts once in the title and
// once in the text, however often it occurs there.
RelevanceAssessment assess_relevance(std::string_view title, std::string_view text,
                                     const std::vector<std::string>& keywords);

}  // namespace tessholm
