// Relevance scores and labels, and which keywords count as found.
#include "tessholm/analysis/relevance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessholm {
namespace {

using List = std::vector<std::string>;

const List KEYWORDS = {"Tessholm",   "Utersand",  "Brunsholt", "Lüttwarf", "Hallig", "Nordsee",
                       "Wattenmeer", "Sturmflut", "Deich",     "Priel",    "Fähre",  "Salzwiese"};

// As item analysis calls it: the text begins with the title.
RelevanceAssessment assess_article(const std::string& title, const std::string& body, const List& keywords = KEYWORDS) {
    return assess_relevance(title, title + " " + body, keywords);
}

TEST(Relevance, ScoresAndLabelsByTitleAndTextHits) {
    struct Case {
        const char* what;
        std::string title;
        std::string body;
        int score;
        const char* label;
    };
    const Case cases[] = {
        {"none", "Neues vom Festland", "Der Markt war gut besucht.", 0, "niedrig"},
        {"one in the body", "Neues vom Festland", "Auch die Hallig meldet Gäste.", 20, "niedrig"},
        {"three in the body", "Neues vom Festland", "Hallig, Deich und Priel.", 36, "niedrig"},
        {"four in the body", "Neues vom Festland", "Hallig, Deich, Priel und Fähre.", 44, "mittel"},
        {"one in the title", "Tessholm feiert", "Ein Fest am Hafen.", 58, "mittel"},
        {"one in the title, one more in the body", "Tessholm feiert", "Am Deich.", 58, "mittel"},
        {"two in the title", "Tessholm und Utersand feiern", "Ein Fest.", 76, "hoch"},
        {"one in the title, four more in the body", "Tessholm feiert", "Hallig, Deich, Priel, Fähre.", 76, "hoch"},
        {"eight in the body", "Neues vom Festland",
         "Utersand, Brunsholt, Lüttwarf, Hallig, Nordsee, Wattenmeer, Sturmflut, Deich.", 76, "hoch"},
        {"eleven in the body reach the cap", "Neues vom Festland",
         "Utersand, Brunsholt, Lüttwarf, Hallig, Nordsee, Wattenmeer, Sturmflut, Deich, Priel, Fähre, Salzwiese.", 100,
         "hoch"},
        {"everything beyond the cap", "Tessholm: Neues vom Festland",
         "Utersand, Brunsholt, Lüttwarf, Hallig, Nordsee, Wattenmeer, Sturmflut, Deich, Priel, Fähre, Salzwiese.", 100,
         "hoch"},
    };
    for (const auto& c : cases) {
        const auto result = assess_article(c.title, c.body);
        EXPECT_EQ(result.score, c.score) << c.what;
        EXPECT_EQ(result.label, c.label) << c.what;
    }
}

TEST(Relevance, KeywordsMatchAsCaseInsensitiveSubstrings) {
    const auto result = assess_relevance("", "An der Nordsee-Küste: Tessholmer Gäste auf der LÜTTWARF und in Ühlersk.",
                                         {"NORDSEE", "Tessholm", "lüttwarf", "ÜHLERSK", "Brunsholt"});
    EXPECT_EQ(result.matched_keywords, (List{"NORDSEE", "Tessholm", "lüttwarf", "ÜHLERSK"}));
    EXPECT_EQ(result.score, 4 * 8 + 12);
}

TEST(Relevance, TwoWordKeywordAcrossTheJointIsMatchedButNoHit) {
    const auto result = assess_relevance("Ausflug zur Hallig", "Tessholm lädt ein", {"Hallig Tessholm"});
    EXPECT_EQ(result.matched_keywords, List{"Hallig Tessholm"});
    EXPECT_EQ(result.score, 12);
    EXPECT_EQ(result.label, "niedrig");
}

TEST(Relevance, DuplicateKeywordsCountOncePerListEntry) {
    const auto result = assess_article("Tessholm feiert", "Tessholm, Tessholm, Tessholm.", {"Tessholm", "Tessholm"});
    EXPECT_EQ(result.matched_keywords, (List{"Tessholm", "Tessholm"}));
    EXPECT_EQ(result.score, 2 * 24 + 2 * 8 + 12);
}

TEST(Relevance, EmptyInputsGiveTheNeutralResult) {
    const auto no_keywords = assess_article("Tessholm feiert", "Tessholm.", {});
    EXPECT_EQ(no_keywords.score, 0);
    EXPECT_EQ(no_keywords.label, "niedrig");
    EXPECT_TRUE(no_keywords.matched_keywords.empty());

    const auto no_text = assess_relevance("", "", KEYWORDS);
    EXPECT_EQ(no_text.score, 0);
    EXPECT_TRUE(no_text.matched_keywords.empty());
}

}  // namespace
}  // namespace tessholm
