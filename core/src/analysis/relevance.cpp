// Relevance of an article to the configured keywords.
#include "tessholm/analysis/relevance.h"
#include "tessholm/text/text.h"

#include <algorithm>

namespace tessholm {
namespace {

// Plain substring test of the lower-cased keyword, no word boundaries. The
// callers pass texts they have lower-cased already; lower-casing is
// idempotent, so doing it again here would change nothing.
bool _contains_term(std::string_view lower_case_text, std::string_view keyword) {
    return lower_case_text.find(to_lower(keyword)) != std::string_view::npos;
}

std::string relevance_label(int score) {
    if (score >= HIGH_RELEVANCE_MIN_SCORE) return "hoch";
    if (score >= MEDIUM_RELEVANCE_MIN_SCORE) return "mittel";
    return "niedrig";
}

}  // namespace

RelevanceAssessment assess_relevance(std::string_view title, std::string_view text,
                                     const std::vector<std::string>& keywords) {
    const std::string lower_title = to_lower(title);
    const std::string lower_text = to_lower(text);
    // Matching the joined text lets a two-word keyword span the joint.
    const std::string joined = lower_title + " " + lower_text;

    RelevanceAssessment result;
    int title_hits = 0;
    int text_hits = 0;
    for (const auto& keyword : keywords) {
        if (_contains_term(joined, keyword)) result.matched_keywords.push_back(keyword);
        if (_contains_term(lower_title, keyword)) ++title_hits;
        if (_contains_term(lower_text, keyword)) ++text_hits;
    }

    const int bonus = result.matched_keywords.empty() ? 0 : ANY_MATCH_BONUS;
    int score = std::min(MAX_RELEVANCE_SCORE, TITLE_HIT_POINTS * title_hits + TEXT_HIT_POINTS * text_hits + bonus);
    if (title_hits >= 1) score = std::max(score, TITLE_HIT_MIN_SCORE);
    result.score = score;
    result.label = relevance_label(score);
    return result;
}

}  // namespace tessholm
