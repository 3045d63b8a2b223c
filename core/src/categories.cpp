// Subject categories from a fixed table of German words.
#include "tessholm/analysis.h"
#include "tessholm/text.h"

#include <unordered_set>

namespace tessholm {

// Sorts a text into subjects by looking up each category's words among the terms of the text. The
// result follows the order of this table, a text may get several categories, and one without a hit
// gets FALLBACK_CATEGORY alone.
const std::vector<std::pair<std::string, std::vector<std::string>>> CATEGORY_KEYWORDS = {
    {"Tourismus", {"urlaub", "tourismus", "ferien", "hotel", "wohnung", "strand"}},
    {"Veranstaltung", {"fest", "konzert", "markt", "ausstellung", "veranstaltung"}},
    {"Umwelt", {"natur", "klima", "schutz", "vogel", "meer", "küste", "kueste", "wassertemperatur"}},
    {"Verkehr", {"fähre", "faehre", "verkehr", "bus", "hafen", "flug", "bahn"}},
    {"Politik", {"gemeinde", "rat", "beschluss", "politik", "wahl", "amt"}},
    {"Wetter und Unwetter", {"wetter", "sturm", "unwetter", "hochwasser", "orkan"}},
    {"Kultur", {"geschichte", "museum", "kultur", "kirche", "kunst"}},
};

std::vector<std::string> classify_categories(std::string_view text) {
    auto words = _terms(text);
    // Holds views, not copies, so the characters behind the terms must outlive the set.
    std::unordered_set<std::string_view> word_set(words.begin(), words.end());
    std::vector<std::string> categories;
    for (const auto& [category, category_words] : CATEGORY_KEYWORDS) {
        for (const auto& word : category_words) {
            // Whole terms are compared, not substrings: "bus" does not match the term "busfahrt".
            if (word_set.contains(word)) {
                categories.push_back(category);
                break;
            }
        }
    }
    if (categories.empty()) categories.emplace_back(FALLBACK_CATEGORY);
    return categories;
}

}  // namespace tessholm
