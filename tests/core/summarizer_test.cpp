// The extractive summary: sentence splitting, the choice of sentences and
// the fallback for texts without a sentence of 35 characters.
#include "tessholm/analysis/summarizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessholm {
namespace {

using List = std::vector<std::string>;

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(Summarizer, PrefersFrequentWordsAndReturnsTextOrder) {
    // "brandung" occurs 4 times, "deich" once; every other word is shorter
    // than 5 letters and counts 0. Scores with the position bonus 1 - i/4:
    //   0: 0 + 1 = 1.0   1: 5/8 + 0.75 = 1.375   2: 0 + 0.5   3: 12/7 + 0.25 = 1.96
    const std::string text =
        "Ein Tag am Meer und ein Ort mit Wind. Brandung am Deich, dort ist die Mole nass. "
        "Ein Tag am Meer und ein Ort mit Wind! Brandung, Brandung und Brandung vor dem Ufer.";
    const auto result = summarize_text(text, 2);
    const List expected = {"Brandung am Deich, dort ist die Mole nass.",
                           "Brandung, Brandung und Brandung vor dem Ufer."};
    EXPECT_EQ(result.key_points, expected);
    EXPECT_EQ(result.summary, expected[0] + " " + expected[1]);

    EXPECT_EQ(summarize_text(text, 1).key_points, List{expected[1]});
}

TEST(Summarizer, OfEqualScoresTheLaterSentenceWins) {
    // First: no counted word, 0 + 1. Second: "sturmflut" counts 2 and occurs
    // twice among eight words, 4/8 + 1/2. Both score exactly 1.
    const std::string first = "Ein Tag am Meer und ein Ort mit Wind.";
    const std::string second = "Sturmflut und Sturmflut, so ist es im Watt.";
    EXPECT_EQ(summarize_text(first + " " + second, 1).key_points, List{second});
}

TEST(Summarizer, SplitsAfterEveryEndMarkAndKeepsSentencesOf35Characters) {
    const std::string kept_35 = "Die Fähre nach Utersand fährt früh.";  // umlauts count as one character
    const std::string dropped_34 = "Die Fähre nach Utersand fuhr früh.";
    const std::string text =
        "Das Fest beginnt am 1. Mai mit Musik am Hafen von Tessholm. Was kostet der Eintritt zum Fest?\t"
        "Kinder und Gäste der Insel frei!\n" +
        kept_35 + " " + dropped_34 + " Version 2.5 ist da, siehe www.inselbote.de heute.";
    // Dropped as too short: "Das Fest beginnt am 1." (22), the question (33),
    // the exclamation (32) and the 34 characters of the second ferry sentence.
    const List expected = {
        "Mai mit Musik am Hafen von Tessholm.",
        kept_35,
        "Version 2.5 ist da, siehe www.inselbote.de heute.",
    };
    EXPECT_EQ(summarize_text(text, 10).key_points, expected);
}

TEST(Summarizer, KeepsSentencesUnchangedFromTheCleanedText) {
    const std::string text = "  Die GEMEINDE &amp; der Rat tagen am\n\nHafen von Tessholm!  ";
    const auto result = summarize_text(text);
    EXPECT_EQ(result.summary, "Die GEMEINDE & der Rat tagen am Hafen von Tessholm!");
    EXPECT_EQ(result.key_points, List{result.summary});
}

TEST(Summarizer, LongSingleSentenceIsNeverCut) {
    const std::string text = repeated("Watt und Priel, ", 50) + "Ende";
    const auto result = summarize_text(text);
    EXPECT_EQ(result.summary, text);
    EXPECT_EQ(result.key_points, List{text});
}

TEST(Summarizer, KeyPointsAreBoundedTo4000Characters) {
    // "Möwe " has 5 characters: 800 of them make 4000, the last blank dropped by cleaning.
    const std::string exactly_4000 = repeated("Möwe ", 799) + "Möwen";
    const std::string long_words = repeated("Möwe ", 1000) + "Ende.";
    const std::string no_blank = repeated("ü", 5000) + ".";
    const std::string short_one = "Die Fähre nach Tessholm fährt wieder ab dem Anleger.";
    struct Case {
        const char* what;
        std::string text;
        List key_points;
    };
    const Case cases[] = {
        {"4000 characters stay whole", exactly_4000, {exactly_4000}},
        // The 3997th character ends the 800th word "Möwe" minus its last
        // three letters: the cut falls on the blank before that word.
        {"cut at the last blank within 3997", long_words, {repeated("Möwe ", 798) + "Möwe..."}},
        {"no blank: cut at 3997 characters", no_blank, {repeated("ü", 3997) + "..."}},
        {"only the long sentence is cut",
         short_one + " " + long_words,
         {short_one, repeated("Möwe ", 798) + "Möwe..."}},
    };
    for (const auto& c : cases) {
        const auto result = summarize_text(c.text, 3);
        EXPECT_EQ(result.key_points, c.key_points) << c.what;
        std::string joined;
        for (const auto& point : c.key_points) joined += (joined.empty() ? "" : " ") + point;
        EXPECT_EQ(result.summary, joined) << c.what;
    }
}

TEST(Summarizer, FallbackForTextsWithoutLongSentence) {
    struct Case {
        const char* what;
        std::string text;
        std::string summary;
    };
    const Case cases[] = {
        {"short text, cleaned", " Kurz &amp;\n knapp. ", "Kurz & knapp."},
        {"exactly 500 characters stay whole", repeated("Ebbe am Watt. ", 35) + repeated("x", 10),
         repeated("Ebbe am Watt. ", 35) + repeated("x", 10)},
        // 16 characters a piece, umlauts counted as one: the 497th character
        // starts the 32nd piece, so the cut falls on the blank before it and
        // "..." follows the full stop.
        {"cut at the last blank, in characters", repeated("Möwe über Düne. ", 40),
         repeated("Möwe über Düne. ", 30) + "Möwe über Düne...."},
        // Characters 491 to 497 are "Ebbe am": the word ending exactly at 497 goes too.
        {"word ending at character 497 is dropped", repeated("Ebbe am Watt. ", 40),
         repeated("Ebbe am Watt. ", 35) + "Ebbe..."},
    };
    for (const auto& c : cases) {
        const auto result = summarize_text(c.text, 3);
        EXPECT_EQ(result.summary, c.summary) << c.what;
        EXPECT_EQ(result.key_points, List{c.summary}) << c.what;
    }
}

TEST(Summarizer, BlankTextGivesNothing) {
    for (const char* text : {"", "   ", "\n\t\u00a0"}) {
        const auto result = summarize_text(text);
        EXPECT_EQ(result.summary, "") << text;
        EXPECT_TRUE(result.key_points.empty()) << text;
    }
}

}  // namespace
}  // namespace tessholm
