// Extractive summary: the sentences of a text that carry its most frequent words.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

inline constexpr std::size_t DEFAULT_SUMMARY_SENTENCES = 3;
inline constexpr std::size_t MIN_SENTENCE_LENGTH = 35;
inline constexpr std::size_t MIN_COUNTED_WORD_LENGTH = 5;
inline constexpr std::size_t MAX_FALLBACK_LENGTH = 500;
inline constexpr std::size_t CUT_FALLBACK_LENGTH = 497;
// No key point is longer than this; a longer sentence is cut like the fallback.
inline constexpr std::size_t MAX_KEY_POINT_LENGTH = 4000;
inline constexpr std::size_t CUT_KEY_POINT_LENGTH = 3997;

// A text as a key point is stored: unchanged up to MAX_KEY_POINT_LENGTH
// characters, else its first CUT_KEY_POINT_LENGTH characters cut back to the
// last blank among them, with "..." appended.
std::string bounded_key_point(std::string_view text);

struct TextSummary {
    std::string summary;                  // the chosen sentences joined by blanks
    std::vector<std::string> key_points;  // the chosen sentences, in text order
};

// Picks the sentences whose words are most frequent in the whole text,
// favouring early ones, and returns them unchanged in text order. A text
// without a sentence of 35 characters comes back cleaned and, beyond 500
// characters, cut at a blank with "..." appended.
TextSummary summarize_text(std::string_view text, std::size_t max_sentences = DEFAULT_SUMMARY_SENTENCES);

}  // namespace tessholm
