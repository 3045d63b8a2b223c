// Subject categories from a fixed table of German words.
#include "tessholm/analysis/categories.h"
#include "tessholm/text/term_walk.h"
#include "tessholm/text/text.h"

#include <cstdint>
#include <unordered_map>

namespace tessholm {

const std::vector<std::pair<std::string, std::vector<std::string>>> CATEGORY_KEYWORDS = {
    {"Tourismus", {"urlaub", "tourismus", "ferien", "hotel", "wohnung", "strand"}},
    {"Veranstaltung", {"fest", "konzert", "markt", "ausstellung", "veranstaltung"}},
    {"Umwelt", {"natur", "klima", "schutz", "vogel", "meer", "küste", "kueste", "wassertemperatur"}},
    {"Verkehr", {"fähre", "faehre", "verkehr", "bus", "hafen", "flug", "bahn"}},
    {"Politik", {"gemeinde", "rat", "beschluss", "politik", "wahl", "amt"}},
    {"Wetter und Unwetter", {"wetter", "sturm", "unwetter", "hochwasser", "orkan"}},
    {"Kultur", {"geschichte", "museum", "kultur", "kirche", "kunst"}},
};

namespace {

// Each keyword with the categories (as bits, by table position) it belongs to.
std::unordered_map<std::string_view, std::uint32_t> keyword_categories() {
    std::unordered_map<std::string_view, std::uint32_t> lookup;
    for (std::size_t position = 0; position < CATEGORY_KEYWORDS.size(); ++position)
        for (const std::string& word : CATEGORY_KEYWORDS[position].second) lookup[word] |= 1u << position;
    return lookup;
}

}  // namespace

std::vector<std::string> classify_categories(std::string_view first, std::string_view second) {
    // Walks the words once: the store runs this for every record it loads.
    static const std::unordered_map<std::string_view, std::uint32_t> lookup = keyword_categories();
    std::uint32_t found = 0;
    const auto look_up = [&](std::string_view word) {
        if (auto entry = lookup.find(word); entry != lookup.end()) found |= entry->second;
    };
    // A space ends a word, so the words of the joined text are those of each part.
    for_each_term(first, look_up);
    for_each_term(second, look_up);
    std::vector<std::string> categories;
    for (std::size_t position = 0; position < CATEGORY_KEYWORDS.size(); ++position)
        if (found & (1u << position)) categories.push_back(CATEGORY_KEYWORDS[position].first);
    if (categories.empty()) categories.emplace_back(FALLBACK_CATEGORY);
    return categories;
}

std::vector<std::string> classify_categories(std::string_view text) { return classify_categories(text, {}); }

}  // namespace tessholm
