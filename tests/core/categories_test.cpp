/*
 * Pins down which categories classify_categories gives for short German texts, down to the
 * fallback "Sonstiges" when no word matches.
 */
#include "tessholm/analysis/categories.h"

#include <gtest/gtest.h>

using tessholm::classify_categories;
using List = std::vector<std::string>;

TEST(Categories, WholeWordsInTableOrder) {
    struct Case {
        const char* text;
        List categories;
    };
    // A hyphen separates words, a compound or plural is another word. "Kirche, Rat und Orkan"
    // names its church first, yet "Kultur" comes last: the table sets the order.
    const Case cases[] = {
        {"", {"Sonstiges"}},
        {"Konzert am Strand", {"Tourismus", "Veranstaltung"}},
        {"Strand-Konzert", {"Tourismus", "Veranstaltung"}},
        {"Die Küste", {"Umwelt"}},
        {"Die Küsten", {"Sonstiges"}},
        {"FÄHRE fällt aus", {"Verkehr"}},
        {"Fährverkehr", {"Sonstiges"}},
        {"Bus-Linie 3", {"Verkehr"}},
        {"Kirche, Rat und Orkan", {"Politik", "Wetter und Unwetter", "Kultur"}},
        {"Bürgerrat", {"Sonstiges"}},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_categories(c.text), c.categories) << c.text;
}
