// Title tokens and the similarity of two titles by the tokens they share.
#include <algorithm>

#include "tessholm/text/term_walk.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"
#include "tessholm/topics/detail.h"
#include "tessholm/topics/topics.h"

namespace tessholm {

// Entries match byte for byte, so "für" and "fuer" are both listed because neither spelling finds
// the other. The transparent comparator std::less<> lets a string_view be looked up without
// building a string.
const std::set<std::string, std::less<>> TOPIC_STOPWORDS = {
    "für",      "über",  "im",    "in",    "zu",    "auf",   "aus",   "bei",   "das",     "der",
    "die",      "ein",   "ist",   "mit",   "und",   "von",   "vor",   "wie",   "zum",     "zur",
    "aber",     "alle",  "auch",  "eine",  "fuer",  "nach",  "neue",  "oder",  "sich",    "wird",
    "tessholm", "einem", "einen", "einer", "gegen", "neuen", "nicht", "ueber", "nordsee",
};

namespace detail {
namespace {

// The stop words that also stop every word holding them.
const std::vector<std::string> CONTAINED_STOPWORDS = [] {
    // Built from TOPIC_STOPWORDS during static initialisation, which runs in order of definition
    // within a file, so this constant has to stay below that set.
    std::vector<std::string> words;
    for (const std::string& word : TOPIC_STOPWORDS)
        if (code_point_count(word) >= MIN_CONTAINED_STOPWORD_LENGTH) words.push_back(word);
    return words;
}();

// "Festivals" also stands for "festival", "Wattenmeeres" for "wattenmeer".
std::string_view plural_stem(std::string_view token) {
    // The longer ending is tested first: "wattenmeeres" loses two letters, while "festivals" does
    // not end in "es" and loses one. The caller has already checked for the final "s", so cutting
    // one byte cannot split a character.
    if (token.ends_with("es")) return token.substr(0, token.size() - 2);
    return token.substr(0, token.size() - 1);
}

}  // namespace

bool is_topic_stopword(std::string_view word) {
    if (TOPIC_STOPWORDS.find(word) != TOPIC_STOPWORDS.end()) return true;
    return std::any_of(CONTAINED_STOPWORDS.begin(), CONTAINED_STOPWORDS.end(),
                       [word](const std::string& stopword) { return word.find(stopword) != std::string_view::npos; });
}

// The result is sorted and free of duplicates, with stems mixed in among the words they came from.
std::vector<std::string> _topic_token_list(std::string_view title) {
    std::vector<std::string> tokens;
    for_each_term(title, [&](std::string_view word) {
        if (code_point_count(word) >= MIN_TOPIC_TOKEN_LENGTH && !is_topic_stopword(word)) tokens.emplace_back(word);
    });
    const auto sort_distinct = [&tokens] {
        std::sort(tokens.begin(), tokens.end());
        tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
    };
    sort_distinct();
    // Stems are added only for the words themselves, never for other stems.
    std::vector<std::string> stems;
    // Stems are collected apart because growing the vector inside this loop would invalidate the
    // iteration and the views into its strings.
    for (const std::string& token : tokens) {
        // Lengths count code points, since an umlaut takes two bytes in UTF-8 and would make a
        // word seem longer.
        if (token.ends_with('s') && code_point_count(token) >= MIN_PLURAL_STEM_TOKEN_LENGTH) {
            const std::string_view stem = plural_stem(token);
            if (!is_topic_stopword(stem)) stems.emplace_back(stem);
        }
        if (token.ends_with(PRIZE_DRAW_SUFFIX)) {
            // "Ticketverlosung" also stands for "ticket".
            const std::string_view prefix = std::string_view(token).substr(0, token.size() - PRIZE_DRAW_SUFFIX.size());
            if (code_point_count(prefix) >= MIN_PRIZE_DRAW_PREFIX_LENGTH && !is_topic_stopword(prefix))
                stems.emplace_back(prefix);
        }
    }
    if (!stems.empty()) {
        // A stem may equal a word already present, as when a title holds both "festival" and
        // "festivals", hence the second sorting.
        tokens.insert(tokens.end(), std::make_move_iterator(stems.begin()), std::make_move_iterator(stems.end()));
        sort_distinct();
    }
    return tokens;
}

TopicTokens _topic_tokens(std::string_view title) {
    std::vector<std::string> tokens = _topic_token_list(title);
    return {std::make_move_iterator(tokens.begin()), std::make_move_iterator(tokens.end())};
}

// The tests run from cheap counts to ratios. With sizes 4 and 6 and 3 shared tokens, the Jaccard
// ratio is 3 / (4 + 6 - 3), about 0.43, and the containment 3 / 4 = 0.75; reaching either minimum
// is enough.
bool token_counts_are_similar(std::size_t size_a, std::size_t size_b, std::size_t shared_count,
                              bool shares_long_token) {
    // Also keeps the containment ratio below from dividing by zero.
    if (size_a == 0 || size_b == 0) return false;
    if (shared_count >= SHARED_TOKENS_ALWAYS_SIMILAR) return true;
    if (shared_count < SHARED_TOKENS_FOR_RATIOS) return false;
    if (shares_long_token) return true;
    const double shared = static_cast<double>(shared_count);
    const double jaccard = shared / static_cast<double>(size_a + size_b - shared_count);
    const double containment = shared / static_cast<double>(std::min(size_a, size_b));
    return jaccard >= MIN_JACCARD_RATIO || containment >= MIN_CONTAINMENT_RATIO;
}

bool _topics_are_similar(const TopicTokens& a, const TopicTokens& b) {
    std::size_t shared = 0;
    bool shares_long_token = false;
    for (const auto& token : a) {
        if (!b.contains(token)) continue;
        ++shared;
        shares_long_token = shares_long_token || code_point_count(token) >= LONG_SHARED_TOKEN_LENGTH;
    }
    return token_counts_are_similar(a.size(), b.size(), shared, shares_long_token);
}

// The earlier time is taken from the later one, so the order of the arguments does not matter; a
// gap of exactly TOPIC_TIME_WINDOW still counts as close.
bool _topics_are_close(TopicDateTime a, TopicDateTime b) { return (a > b ? a - b : b - a) <= TOPIC_TIME_WINDOW; }

}  // namespace detail
}  // namespace tessholm
