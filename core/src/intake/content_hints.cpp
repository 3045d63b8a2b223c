/*
 * Turns an element's attributes into hints on whether it holds article text. Class and id values
 * are lower-cased and searched for hint words at each position, and the kinds found are joined as
 * bits, from which the weight and the unlikely mark follow. The table of words by first letter is
 * built on the first call and only read after that. Visibility comes from role, aria-hidden,
 * hidden and style, independently of the words.
 */
#include "content_hints.h"

#include "tessholm/text/ascii.h"
#include "tessholm/text/html_character_references.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {
namespace {

// What a part of a class or id text says; a part may say several things.
enum HintKind : std::uint8_t {
    NAMES_CONTENT = 1,   // the element may hold the article
    NAMES_CLUTTER = 2,   // it holds something around it
    NAMES_UNLIKELY = 4,  // it hardly ever holds any of the article
    NAMES_MAYBE = 8,     // but not when the name also says this
};

struct HintWord {
    std::string_view word;  // lower case, found anywhere in the text
    std::uint8_t kinds;
};

// The size must equal the number of entries: with a larger one the array ends in empty words, and
// HintTable::add would read a first letter that is not there. Words may overlap, so "footer" also
// matches "foot".
constexpr std::array<HintWord, 62> HINT_WORDS = {{
    {"article", NAMES_CONTENT | NAMES_MAYBE},
    {"body", NAMES_CONTENT | NAMES_MAYBE},
    {"content", NAMES_CONTENT | NAMES_MAYBE},
    {"main", NAMES_CONTENT | NAMES_MAYBE},
    {"entry", NAMES_CONTENT},
    {"hentry", NAMES_CONTENT},
    {"h-entry", NAMES_CONTENT},
    {"page", NAMES_CONTENT},
    {"post", NAMES_CONTENT},
    {"text", NAMES_CONTENT},
    {"blog", NAMES_CONTENT},
    {"story", NAMES_CONTENT},
    {"artikel", NAMES_CONTENT},
    {"beitrag", NAMES_CONTENT},
    {"inhalt", NAMES_CONTENT},
    {"and", NAMES_MAYBE},
    {"column", NAMES_MAYBE},
    {"-ad-", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"banner", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"combx", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"comment", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"com-", NAMES_CLUTTER},
    {"contact", NAMES_CLUTTER},
    {"foot", NAMES_CLUTTER},
    {"footer", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"gdpr", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"masthead", NAMES_CLUTTER},
    {"outbrain", NAMES_CLUTTER},
    {"promo", NAMES_CLUTTER},
    {"related", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"scroll", NAMES_CLUTTER},
    {"share", NAMES_CLUTTER},
    {"shoutbox", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"sidebar", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"skyscraper", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"sponsor", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"shopping", NAMES_CLUTTER},
    {"tags", NAMES_CLUTTER},
    {"tool", NAMES_CLUTTER},
    {"widget", NAMES_CLUTTER},
    {"teaser", NAMES_CLUTTER},
    {"cookie", NAMES_CLUTTER},
    {"consent", NAMES_CLUTTER},
    {"newsletter", NAMES_CLUTTER},
    {"subscri", NAMES_CLUTTER},
    {"login", NAMES_CLUTTER},
    {"signup", NAMES_CLUTTER},
    {"social", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"recommend", NAMES_CLUTTER},
    {"breadcrumb", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"navigation", NAMES_CLUTTER},
    {"menu", NAMES_CLUTTER | NAMES_UNLIKELY},
    {"kommentar", NAMES_CLUTTER},
    {"empfehl", NAMES_CLUTTER},
    {"paywall", NAMES_CLUTTER},
    {"byline", NAMES_CLUTTER},
    {"header", NAMES_UNLIKELY},
    {"disqus", NAMES_UNLIKELY},
    {"community", NAMES_UNLIKELY},
    {"popup", NAMES_UNLIKELY},
    {"pagination", NAMES_UNLIKELY},
    {"pager", NAMES_UNLIKELY},
}};

// More names of clutter that hardly ever hold an article.
constexpr std::array<std::string_view, 9> MORE_UNLIKELY = {"ai2html", "cover-wrap", "extra",   "legends",     "remark",
                                                           "replies", "rss",        "agegate", "supplemental"};

// The hint words by their first letter, for one pass over a class text.
struct HintTable {
    // Indexed by an ASCII code, so a hint word must start with an ASCII character, and a
    // lower-case one, since the searched text is lower case.
    std::array<std::vector<HintWord>, 128> by_first_letter;

    HintTable() {
        for (const HintWord& word : HINT_WORDS) add(word);
        for (const std::string_view word : MORE_UNLIKELY) add({word, NAMES_UNLIKELY});
    }
    void add(const HintWord& word) { by_first_letter[static_cast<unsigned char>(word.word[0])].push_back(word); }
};

const HintTable& hint_table() {
    static const HintTable table;
    return table;
}

// The kinds of all hint words found in the text (lower case).
std::uint8_t kinds_named(std::string_view text) {
    const HintTable& table = hint_table();
    std::uint8_t kinds = 0;
    // Words are found inside longer ones too. "post-sidebar" gives NAMES_CONTENT from "post" and
    // NAMES_CLUTTER | NAMES_UNLIKELY from "sidebar", together 1 | 2 | 4 = 7.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(text[i]);
        // Bytes of non-ASCII characters lie outside the 128 slots; no hint word starts with one.
        if (first >= 128) continue;
        for (const HintWord& word : table.by_first_letter[first])
            if (text.compare(i, word.word.size(), word.word) == 0) kinds |= word.kinds;
    }
    return kinds;
}

// A text that names both content and clutter weighs 0. Several clutter words in one text still
// count once, as the kinds are bits and not a tally.
int weight_of(std::uint8_t kinds) {
    int weight = 0;
    if (kinds & NAMES_CLUTTER) weight -= CONTENT_CLASS_WEIGHT;
    if (kinds & NAMES_CONTENT) weight += CONTENT_CLASS_WEIGHT;
    return weight;
}

// Compared with the whole role value, unlike the hint words, which match anywhere in a text.
constexpr std::array<std::string_view, 7> HIDDEN_ROLES = {"menu",  "menubar",     "complementary", "navigation",
                                                          "alert", "alertdialog", "dialog"};

// Blanks are taken out and letters lower-cased first, so that "Display : None" is found as
// "display:none".
bool is_display_none(std::string_view style) {
    std::string compact;
    for (const char c : style)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact.push_back(ascii_lower(c));
    return compact.find("display:none") != std::string::npos || compact.find("visibility:hidden") != std::string::npos;
}

// An attribute's value in lower case, its references decoded.
std::string lower_value(std::string_view raw) {
    return to_ascii_lower(raw.find('&') == std::string_view::npos ? std::string(raw)
                                                                  : decode_character_references(raw));
}

}  // namespace

ElementHints element_hints(PageTag tag, const HtmlAttributes& attributes) {
    ElementHints hints;
    if (attributes.empty()) return hints;
    std::uint8_t class_kinds = 0;
    std::uint8_t id_kinds = 0;
    attributes.for_each([&](std::string_view name, std::string_view raw) {
        if (equals_ignoring_ascii_case(name, "class")) {
            class_kinds = kinds_named(lower_value(raw));
            // The lowest bit is set so that the hash of a class is never 0. It is taken from the
            // raw value, so the same names in another order or letter case normally give another
            // hash.
            hints.class_hash = std::hash<std::string_view>{}(raw) | 1;
        } else if (equals_ignoring_ascii_case(name, "id")) {
            id_kinds = kinds_named(lower_value(raw));
        } else if (equals_ignoring_ascii_case(name, "role")) {
            const std::string role = lower_value(raw);
            if (std::find(HIDDEN_ROLES.begin(), HIDDEN_ROLES.end(), role) != HIDDEN_ROLES.end()) hints.hidden = true;
        } else if (equals_ignoring_ascii_case(name, "aria-hidden")) {
            if (lower_value(raw) == "true") hints.hidden = true;
        } else if (equals_ignoring_ascii_case(name, "hidden")) {
            // In HTML the mere presence of this attribute hides the element, so its value is not
            // looked at: hidden="false" hides as well.
            hints.hidden = true;
        } else if (equals_ignoring_ascii_case(name, "style")) {
            if (is_display_none(raw)) hints.hidden = true;
        } else if (equals_ignoring_ascii_case(name, "itemprop")) {
            // An itemprop may list several names, hence the search within the value.
            if (lower_value(raw).find("articlebody") != std::string::npos) hints.article_body = true;
        }
    });
    // Class and id are weighed apart and added, so the sum runs from -50 to 50: class "comment"
    // with id "footer" gives -50, class "post" with id "sidebar" gives 0.
    hints.class_weight = weight_of(class_kinds) + weight_of(id_kinds);
    const std::uint8_t kinds = class_kinds | id_kinds;
    const bool may_hold_article = tag == PageTag::body || tag == PageTag::html || tag == PageTag::article ||
                                  tag == PageTag::main || tag == PageTag::a;
    // A NAMES_MAYBE word in either the class or the id outweighs an unlikely one in the other:
    // class "sidebar" alone marks a div as unlikely, but not with id "main". The tags above are
    // exempt whatever their names say.
    hints.unlikely = !may_hold_article && (kinds & NAMES_UNLIKELY) && !(kinds & NAMES_MAYBE);
    return hints;
}

}  // namespace tessholm
