// Extractive summary: the sentences whose words are most frequent in the
// whole text, early sentences favoured, returned unchanged in text order.
#include "tessholm/analysis/summarizer.h"
#include "tessholm/text/term_walk.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"

#include <algorithm>
#include <functional>
#include <memory_resource>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessholm {
namespace {

bool is_sentence_end(char c) { return c == '.' || c == '!' || c == '?'; }

// The sentences of 35 or more characters of the cleaned text, in text order,
// as views into it. A sentence ends at every blank after ".", "!" or "?",
// abbreviations and ordinals included.
std::vector<std::string_view> sentence_list(std::string_view normalized) {
    std::vector<std::string_view> sentences;
    std::size_t start = 0;
    auto keep_piece = [&](std::size_t end) {
        const std::string_view piece = normalized.substr(start, end - start);
        if (code_point_count(piece) >= MIN_SENTENCE_LENGTH) sentences.push_back(piece);
    };
    for (std::size_t i = 1; i < normalized.size(); ++i) {
        if (normalized[i] == ' ' && is_sentence_end(normalized[i - 1])) {
            keep_piece(i);
            start = i + 1;
        }
    }
    keep_piece(normalized.size());
    return sentences;
}

// The whole cleaned text, bounded to 500 characters.
TextSummary fallback_summary(std::string normalized) {
    std::string summary = cut_at_blank(normalized, MAX_FALLBACK_LENGTH, CUT_FALLBACK_LENGTH);
    TextSummary result;
    if (!summary.empty()) result.key_points.push_back(summary);
    result.summary = std::move(summary);
    return result;
}

// Looks words up by view, so that counting needs no string per word.
struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
};
// The table and its words live in one growing buffer, freed at once: topic
// summaries count words of thousands of short texts (bench/topics_bench.cpp).
using WordCounts = std::pmr::unordered_map<std::pmr::string, int, WordHash, std::equal_to<>>;

WordCounts word_counts(std::string_view text, std::pmr::memory_resource& memory) {
    WordCounts counts(&memory);
    for_each_term(text, [&](std::string_view word) {
        if (code_point_count(word) < MIN_COUNTED_WORD_LENGTH) return;
        if (auto found = counts.find(word); found != counts.end()) {
            ++found->second;
        } else {
            counts.emplace(word, 1);
        }
    });
    return counts;
}

// Mean count of the sentence's words (repeats count each time, words not in
// the table count 0).
double frequency_part(std::string_view sentence, const WordCounts& counts) {
    long long total = 0;
    std::size_t words = 0;
    for_each_term(sentence, [&](std::string_view word) {
        ++words;
        // Shorter words are never counted; a word has no more characters than bytes.
        if (word.size() < MIN_COUNTED_WORD_LENGTH) return;
        if (auto found = counts.find(word); found != counts.end()) total += found->second;
    });
    return static_cast<double>(total) / static_cast<double>(std::max<std::size_t>(words, 1));
}

// The positions of the best max_sentences sentences, in text order.
std::vector<std::size_t> best_sentences(const std::vector<std::string_view>& sentences, std::string_view text,
                                        std::size_t max_sentences) {
    const std::size_t n = sentences.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Every sentence is kept: scores would change nothing.
    if (n <= max_sentences) return order;

    // Counted over the text as passed in, not the cleaned one.
    std::pmr::monotonic_buffer_resource memory(text.size() * 2);
    const auto counts = word_counts(text, memory);
    std::vector<double> scores(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double position_bonus = 1.0 - static_cast<double>(i) / static_cast<double>(n);
        scores[i] = frequency_part(sentences[i], counts) + position_bonus;
    }

    // Highest score first; of equal scores the later sentence wins. The order
    // is total, so sorting only the kept front gives the same choice.
    std::partial_sort(
        order.begin(), order.begin() + static_cast<std::ptrdiff_t>(max_sentences), order.end(),
        [&](std::size_t a, std::size_t b) { return scores[a] != scores[b] ? scores[a] > scores[b] : a > b; });
    order.resize(max_sentences);
    std::sort(order.begin(), order.end());
    return order;
}

}  // namespace

std::string bounded_key_point(std::string_view text) {
    return cut_at_blank(text, MAX_KEY_POINT_LENGTH, CUT_KEY_POINT_LENGTH);
}

TextSummary summarize_text(std::string_view text, std::size_t max_sentences) {
    std::string normalized = clean_text(text);
    const std::vector<std::string_view> sentences = sentence_list(normalized);
    if (sentences.empty()) return fallback_summary(std::move(normalized));
    const std::vector<std::size_t> order = best_sentences(sentences, text, max_sentences);

    // A page without full stops can make one sentence of millions of
    // characters: what is stored of a sentence is bounded.
    TextSummary result;
    for (std::size_t i : order) {
        std::string key_point = bounded_key_point(sentences[i]);
        if (!result.summary.empty()) result.summary += ' ';
        result.summary += key_point;
        result.key_points.push_back(std::move(key_point));
    }
    return result;
}

}  // namespace tessholm
