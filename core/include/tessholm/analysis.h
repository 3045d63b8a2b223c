// Article analysis: relevance, categories, source rating, summary, and the
// assembly of one analysed article from a feed item.
#pragma once

#include "tessholm/records.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessholm {

// ---------------------------------------------------------------------------
// Relevance
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// Categories
// ---------------------------------------------------------------------------

// Category names with their words, in reporting order.
extern const std::vector<std::pair<std::string, std::vector<std::string>>> CATEGORY_KEYWORDS;
inline constexpr std::string_view FALLBACK_CATEGORY = "Sonstiges";

// The categories whose words occur as whole words in the text, in table
// order; "Sonstiges" alone when none does.
std::vector<std::string> classify_categories(std::string_view text);

// ---------------------------------------------------------------------------
// Source rating
// ---------------------------------------------------------------------------

// Established German news media, matched as substrings of the host.
inline constexpr std::array<std::string_view, 6> MEDIA_DOMAINS = {
    "tagesschau.de", "spiegel.de", "zeit.de", "faz.net", "sueddeutsche.de", "ndr.de",
};

// Hints of a public or institutional host, matched as substrings.
inline constexpr std::array<std::string_view, 6> OFFICIAL_DOMAIN_MARKERS = {
    ".bund.de", ".de", ".gov", ".org", "gemeinde", "amt-",
};

inline constexpr std::string_view MEDIA_SOURCE_TEXT =
    "Medienquelle (Domainheuristik; Inhalt nicht automatisch verifiziert)";
inline constexpr std::string_view OFFICIAL_SOURCE_TEXT =
    "Öffentliche oder institutionelle Domain möglich; Inhalt nicht automatisch verifiziert";
inline constexpr std::string_view UNVERIFIED_SOURCE_TEXT = "Quelle nicht automatisch verifiziert";

// A rating of the address by its lower-cased host without port: media
// domains first, then official markers, else unverified.
std::string assess_source(std::string_view url);

// The host part of an address as written (case, user information and port
// kept): what follows the "//" after the scheme, up to "/", "?" or "#".
// Empty when there is no "//" or when it cannot be read (a square bracket
// without its partner, or a bracketed part that is no IPv6 address).
std::string readable_host_part(std::string_view url);

// ---------------------------------------------------------------------------
// Extractive summary
// ---------------------------------------------------------------------------

inline constexpr std::size_t DEFAULT_SUMMARY_SENTENCES = 3;
inline constexpr std::size_t MIN_SENTENCE_LENGTH = 35;
inline constexpr std::size_t MIN_COUNTED_WORD_LENGTH = 5;
inline constexpr std::size_t MAX_FALLBACK_LENGTH = 500;
inline constexpr std::size_t CUT_FALLBACK_LENGTH = 497;
inline constexpr std::string_view CUT_MARK = "...";

struct TextSummary {
    std::string summary;                  // the chosen sentences joined by blanks
    std::vector<std::string> key_points;  // the chosen sentences, in text order
};

// Picks the sentences whose words are most frequent in the whole text,
// favouring early ones, and returns them unchanged in text order. A text
// without a sentence of 35 characters comes back cleaned and, beyond 500
// characters, cut at a blank with "..." appended.
TextSummary summarize_text(std::string_view text, std::size_t max_sentences = DEFAULT_SUMMARY_SENTENCES);

// ---------------------------------------------------------------------------
// Item analysis
// ---------------------------------------------------------------------------

inline constexpr std::string_view FEED_PREVIEW_PREFIX = "RSS-Vorschau, kein zugänglicher Originaltext: ";
inline constexpr std::string_view PAGE_ERROR_PREFIX = "Artikel konnte nicht vollständig geladen werden: ";

// Reads the item's page and builds its analysed record. Never fails: a page
// that cannot be read or holds too little text leaves a record built from the
// feed's own data, its summary marked as an RSS preview.
ArticleRecord analyze_item(const FeedItem& item, const std::vector<std::string>& keywords);

}  // namespace tessholm
