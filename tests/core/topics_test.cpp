/*
 * Checks how article records are gathered into topics, from single words of a title up to whole
 * stores of records. The first tests pin the helpers one by one: tokens, similarity, times,
 * labels, titles without their source, summaries and ids. The grouping tests then run
 * build_topic_groups and compare member ids, order included, with hand-written lists or with a
 * slow reference grouping. That reference uses the same helpers for tokens, time and similarity,
 * so it checks how pairs are found and joined, while the helpers' own rules rest on the tables
 * above it.
 */
#include "tessholm/topics/topics.h"

#include "tessholm/net/web_address.h"
#include "tessholm/text/clock.h"
#include "tessholm/text/text.h"
#include "tessholm/topics/detail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace tessholm;
using namespace std::chrono;
using detail::TopicTokens;
using List = std::vector<std::string>;

namespace {

// The title, the id and the two times are what the tests vary. The source is not set here, so a
// test that needs one assigns it afterwards.
ArticleRecord article(std::string id, std::string title, std::string published, std::string fetched_at = "") {
    ArticleRecord record;
    record.record_id = std::move(id);
    record.title = std::move(title);
    // The address is built from the id, so records with different ids get different addresses.
    // Grouping treats records read at one address under similar titles as one article, and a
    // shared address here would fold test records together that are meant to stay separate
    // members.
    record.final_url = "https://inselbote.example/" + record.record_id;
    record.published = std::move(published);
    record.fetched_at = std::move(fetched_at);
    record.categories = {"Sonstiges"};
    return record;
}

// A title as a feed delivers it, with the publisher's name the record holds.
struct Titled {
    const char* title;
    const char* source;
};

// Reduces topics to their member ids but keeps the order of the topics and of the members, so one
// comparison checks membership and both orders.
std::vector<List> member_ids(const std::vector<TopicGroup>& topics) {
    std::vector<List> ids;
    for (const auto& topic : topics) ids.push_back(topic.article_ids);
    return ids;
}

}  // namespace

TEST(TopicTokens, KeepLongWordsThatAreNoStopWordsAndAddStems) {
    struct Case {
        const char* title;
        TopicTokens tokens;
    };
    // Expected tokens are in lower case, with the whole word kept beside its stem. "Wattenmeeres"
    // has twelve letters and adds "wattenmeer"; "Grüßens" has seven letters but nine bytes in
    // UTF-8 and adds nothing. For prize draws "Konzertverlosung" adds "konzert" with seven
    // letters, while "buch" has four and is left out. "Sommerfestverlosungs" loses its final s,
    // and the result is not cut again to "sommerfest". A word that occurs three times yields one
    // token.
    const Case cases[] = {
        {"Ticketverlosung: Festivals am Wattenmeeres",
         {"ticketverlosung", "ticket", "festivals", "festival", "wattenmeeres", "wattenmeer"}},
        // Stop words, words of fewer than four letters (counted in letters, not bytes), digits.
        {"Die neue Fähre für Tessholm ist ÜBER 100 Jahre alt, der Bär auch", {"fähre", "jahre"}},
        {"Tessholm und die Nordsee", {}},
        // Plural stems only from eight letters on.
        {"Hafens Leuchtturms Wattenmeeres Grüßens",
         {"hafens", "leuchtturms", "leuchtturm", "wattenmeeres", "wattenmeer", "grüßens"}},
        // Words holding a stop word of six letters or more (the watched subject)
        // are stop words too; shorter stop words inside a word do not count.
        {"Tessholmer Gemeinderat: Tessholmerin führt Nordseeinsel-Bündnis an der Nordseeküste",
         {"gemeinderat", "führt", "bündnis"}},
        {"TESSHOLMS Überfahrt ins Dieselzeitalter", {"überfahrt", "dieselzeitalter"}},
        // Prize-draw prefixes from six letters on; stems are not examined again.
        {"Buchverlosung Konzertverlosung Sommerfestverlosungs",
         {"buchverlosung", "konzertverlosung", "konzert", "sommerfestverlosungs", "sommerfestverlosung"}},
        {"Inselbahn-Inselbahn inselbahn", {"inselbahn"}},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::_topic_tokens(c.title), c.tokens) << c.title;
}

// Taken together the rows give three ways to be similar: three shared tokens; two shared tokens of
// which one has at least eight letters; or two shared tokens when the smaller set has at most
// three. A single shared token is not enough, even when both sets are equal.
TEST(TopicSimilarity, RulesOnBothSidesOfEachThreshold) {
    struct Case {
        TopicTokens a;
        TopicTokens b;
        bool similar;
    };
    // Pairs of rows differ in just the property under test. "überfahr" has eight letters and
    // "grüßens" seven, yet both take nine bytes in UTF-8, so counting bytes would make the second
    // pair similar too.
    const Case cases[] = {
        {{}, {}, false},
        {{}, {"wattenmeer"}, false},
        // Three shared tokens always suffice, two of them in large sets do not.
        {{"fähre", "sturm", "hafen", "eins", "zwei", "drei", "vier"},
         {"fähre", "sturm", "hafen", "fünf", "sechs", "acht"},
         true},
        {{"fähre", "sturm", "eins", "zwei", "drei"}, {"fähre", "sturm", "fünf", "sechs", "acht"}, false},
        // A shared token of eight letters joins with one more shared token, whatever
        // the sizes; one of seven letters does not (letters, not bytes); alone it never does.
        {{"wattenmeer", "fähre", "eins", "zwei", "drei"}, {"wattenmeer", "fähre", "vier", "fünf", "sechs"}, true},
        {{"überfahr", "fähre", "eins", "zwei", "drei"}, {"überfahr", "fähre", "vier", "fünf", "sechs"}, true},
        {{"grüßens", "fähre", "eins", "zwei", "drei"}, {"grüßens", "fähre", "vier", "fünf", "sechs"}, false},
        {{"wattenmeer", "eins"}, {"wattenmeer", "zwei"}, false},
        {{"wattenmeer"}, {"wattenmeer"}, false},
        {{"fähre"}, {"fähre"}, false},
        // Two shared tokens: similar when the smaller set has three tokens, not with four.
        {{"fähre", "sturm", "eins"}, {"fähre", "sturm", "zwei", "drei", "vier", "fünf", "sechs"}, true},
        {{"fähre", "sturm", "eins", "zwei"}, {"fähre", "sturm", "drei", "vier"}, false},
        {{"fähre", "sturm"}, {"fähre", "sturm"}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detail::_topics_are_similar(c.a, c.b), c.similar) << c.a.size() << " / " << c.b.size();
        // Asked in both directions because the answer must not depend on which title comes first.
        // The reference grouping relies on this: it asks once per pair, with the newer record as
        // the first argument.
        EXPECT_EQ(detail::_topics_are_similar(c.b, c.a), c.similar) << c.a.size() << " / " << c.b.size();
    }
}

// Times are compared as instants, so the four spellings of 09:15:30 UTC in the first rows must
// give one value. The published time wins when it can be read, the fetch time is tried next, and
// the earliest date stands in when both fail.
TEST(TopicDateTime, ReadsIsoTimeStampsAsInstants) {
    const sys_days march_first = year{2025} / March / 1;
    struct Case {
        const char* published;
        const char* fetched_at;
        // The rows with 250999us convert to this type implicitly, which chrono allows only without
        // loss, so it has to resolve microseconds.
        detail::TopicDateTime expected;
    };
    // An offset is subtracted: 11:15:30+02:00 and 04:15:30-05:00 are both 09:15:30 UTC, and
    // 09:15+0100 is 08:15. A value without an offset is read as UTC, and a bare date as its
    // midnight. Reading is strict: 30 February, hour 24, a trailing space or a "T" with nothing
    // behind it make the whole value unreadable instead of being rounded or cut.
    const Case cases[] = {
        {"2025-03-01T09:15:30+00:00", "2024-01-01T00:00:00+00:00", march_first + 9h + 15min + 30s},
        {"2025-03-01T09:15:30Z", "", march_first + 9h + 15min + 30s},
        {"2025-03-01T11:15:30+02:00", "", march_first + 9h + 15min + 30s},
        {"2025-03-01T04:15:30-05:00", "", march_first + 9h + 15min + 30s},
        {"2025-03-01 09:15:30.250999", "", march_first + 9h + 15min + 30s + 250999us},
        {"2025-03-01T09:15:30.5", "", march_first + 9h + 15min + 30s + 500ms},
        {"2025-03-01T09", "", march_first + 9h},
        {"2025-03-01T09:15+0100", "", march_first + 8h + 15min},
        {"2025-03-01", "", march_first},
        // Empty or unreadable values give way to the fetch time.
        {"", "2025-03-01T09:15:30+00:00", march_first + 9h + 15min + 30s},
        {"Sat, 01 Mar 2025 09:15:30 GMT", "2025-03-01T09:15:30+00:00", march_first + 9h + 15min + 30s},
        {"2025-02-30", "2025-03-01", march_first},
        {"2025-03-01T24:00:00", "2025-03-01", march_first},
        {"2025-03-01T09:15:30+00:00 ", "2025-03-01", march_first},
        {"2025-03-01T", "2025-03-01", march_first},
        {"", "", detail::EARLIEST_DATE_TIME},
        {"gestern", "vorhin", detail::EARLIEST_DATE_TIME},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detail::_topic_datetime(article("a", "T", c.published, c.fetched_at)), c.expected)
            << c.published << " / " << c.fetched_at;
    }
    EXPECT_EQ(detail::EARLIEST_DATE_TIME, sys_days{year{1} / January / 1});
}

// A separator is a dash or a bar with white space on both sides and text behind it, where a tab or
// a no-break space counts as white space. That is why "Nord-Ost" survives, and why " -Inselbote"
// and a dash at the very end do not cut.
TEST(TopicLabel, CutsAtTheEarliestQualifyingSeparator) {
    struct Case {
        const char* title;
        const char* label;
    };
    // A separator with a bar further on in the title is passed over. In "A - B | C" the dash is
    // followed by a bar, so the cut falls at the bar and leaves "A - B". In "A | B - C" no bar
    // follows the first one, so the cut falls there and leaves "A".
    const Case cases[] = {
        {"A - B - C", "A"},
        {"A | B - C", "A"},
        {"A - B | C", "A - B"},
        {"A | B | C", "A | B"},
        {"Nord-Ost - X", "Nord-Ost"},
        {"Fähre fällt aus – Inselbote", "Fähre fällt aus"},
        {"Fähre fällt aus — Inselbote", "Fähre fällt aus"},
        {"Fähre fällt aus\t-\u00a0Inselbote", "Fähre fällt aus"},
        {"Fähre fällt aus -Inselbote", "Fähre fällt aus -Inselbote"},
        {"Fähre fällt aus -", "Fähre fällt aus -"},
        {"  Fähre fällt aus  ", "Fähre fällt aus"},
        // Nothing left before the separator: the whole title, untrimmed.
        {" | Inselbote", " | Inselbote"},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::_topic_label(article("a", c.title, "")), c.label) << c.title;
}

// Stricter than the label, which cuts at a separator whatever stands behind it. Here the ending
// must equal the record's source, because the result is turned into tokens and a part of the
// headline that is lost would change what the title is similar to.
TEST(TitleWithoutSource, RemovesOnlyTheRecordsOwnSourceAfterASeparator) {
    struct Case {
        const char* title;
        const char* source;
        const char* rest;
    };
    // Looking at the last separator is not enough, since a source can hold one itself; looking at
    // the first is not enough either, since "Streit - Fähre fällt aus - Inselbote" must keep its
    // first dash. When nothing is removed the title comes back unchanged, trailing space included,
    // as the row with a blank source shows.
    const Case cases[] = {
        {"Fähre fällt aus - Inselbote", "Inselbote", "Fähre fällt aus"},
        {"Fähre fällt aus – Inselbote", "Inselbote", "Fähre fällt aus"},
        {"Fähre fällt aus — Inselbote", "Inselbote", "Fähre fällt aus"},
        {"Fähre fällt aus | Inselbote", "Inselbote", "Fähre fällt aus"},
        // Case and white space around either side do not matter, in any script.
        {"Fähre fällt aus\t-\u00a0INSELBOTE  ", "  inselbote ", "Fähre fällt aus"},
        {"Ärger um die Kurtaxe - ÖSTLICHER BOTE", "Östlicher Bote", "Ärger um die Kurtaxe"},
        // A source that holds a dash or a separator of its own.
        {"Fähre fällt aus - Nordwest-Zeitung", "Nordwest-Zeitung", "Fähre fällt aus"},
        {"Fähre fällt aus - NDR - Niedersachsen", "NDR - Niedersachsen", "Fähre fällt aus"},
        {"Streit - Fähre fällt aus - Inselbote", "Inselbote", "Streit - Fähre fällt aus"},
        // No separator, or the source is not all of the ending: the whole title.
        {"Fähre fällt aus -Inselbote", "Inselbote", "Fähre fällt aus -Inselbote"},
        {"Fähre fällt aus- Inselbote", "Inselbote", "Fähre fällt aus- Inselbote"},
        {"Fähre fällt aus Inselbote", "Inselbote", "Fähre fällt aus Inselbote"},
        {"Fähre fällt aus - Inselbote Online", "Inselbote", "Fähre fällt aus - Inselbote Online"},
        {"Fähre fällt aus - Inselbote", "Bote", "Fähre fällt aus - Inselbote"},
        {"Inselbote - Fähre fällt aus", "Inselbote", "Inselbote - Fähre fällt aus"},
        {"Fähre fällt aus - Inselbote", "", "Fähre fällt aus - Inselbote"},
        {"Fähre fällt aus - ", " ", "Fähre fällt aus - "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::_title_without_source(c.title, c.source), c.rest) << c.title << " / " << c.source;
}

TEST(TopicSummary, ExtractOfReadableSummariesElseFixedTexts) {
    ArticleRecord preview = article("a", "Fähre fällt aus - Inselbote", "");
    // The flag alone does not make the summary usable: its text starts with the marker for a mere
    // RSS preview, so the record still counts as not readable.
    preview.content_available = true;
    preview.summary = "RSS-Vorschau, kein zugänglicher Originaltext: Die Fähre fällt am Wochenende aus.";
    // The reverse case: a summary worth quoting, but the record is not marked as available, so the
    // text must not be quoted until the flag is set further down.
    ArticleRecord unread = article("b", "Fähre fällt am Wochenende aus", "");
    unread.summary = "Die Reederei sagt alle Fahrten nach Utersand am Wochenende ab.";
    ArticleRecord same_title = article("c", "Fähre fällt aus - Inselbote", "");
    ArticleRecord fourth = article("d", "Vierter Titel", "");

    // The label names the topic, while the preview quotes the full title with the publisher's name
    // still on it.
    EXPECT_EQ(detail::_compose_topic_summary({&preview}, "Fähre fällt aus"),
              "Der Beitrag behandelt das Thema \"Fähre fällt aus\". Der Originaltext war beim Abruf nicht zugänglich; "
              "die RSS-Vorschau lautet: Fähre fällt aus - Inselbote.");
    // Four records but three titles: the third record repeats the first one's title, which is
    // listed once, while the count in the sentence stays at 4.
    EXPECT_EQ(detail::_compose_topic_summary({&preview, &unread, &same_title, &fourth}, "Fähre fällt aus"),
              "Das Thema \"Fähre fällt aus\" wird in 4 Beiträgen aufgegriffen. Die verfügbaren Vorschauen nennen: "
              "Fähre fällt aus - Inselbote; Fähre fällt am Wochenende aus; Vierter Titel. Für eine belastbare "
              "Detailbewertung müssen die Originaltexte geöffnet werden.");

    ArticleRecord readable = unread;
    readable.content_available = true;
    // One readable record is enough to replace the fixed text by an extract, even when an
    // unreadable one stands before it in the list.
    EXPECT_EQ(detail::_compose_topic_summary({&preview, &readable}, "Fähre fällt aus"),
              "Fähre fällt aus. Die Reederei sagt alle Fahrten nach Utersand am Wochenende ab.");
}

// The ids are joined with "|" before hashing, so their order matters: the same members in another
// order would give another topic id. FieldsOfATopic checks that the newest member comes first in
// that text.
TEST(TopicId, FirstSixteenHexDigitsOfTheJoinedIds) {
    EXPECT_EQ(topic_id({"abc"}), sha256_hex("abc").substr(0, 16));
    EXPECT_EQ(topic_id({"abc", "def"}), sha256_hex("abc|def").substr(0, 16));
    EXPECT_EQ(topic_id({"abc"}).size(), 16u);
}

// Empty input must pass through grouping and sorting without a first record being needed.
TEST(TopicGroups, NoRecordsGiveNoTopics) {
    EXPECT_TRUE(build_topic_groups({}).empty());
    EXPECT_TRUE(_sorted_topics({}).empty());
}

// B has three words and shares "hafen" and "kosten" with A, "hafen" and "brunsholt" with C. Two
// shared words suffice when the smaller set has three, so B links both and the three form one
// topic. The records are given as c, a, b, but members come out newest first.
TEST(TopicGroups, SimilarityIsTransitive) {
    // A and C share only "hafen"; B shares two tokens with each of them.
    const std::vector<ArticleRecord> records = {
        article("c", "Hafen Brunsholt Sanierung", "2025-03-01T08:00:00+00:00"),
        article("a", "Hafen Kosten Streit Gemeinde - Inselbote", "2025-03-01T10:00:00+00:00"),
        article("b", "Hafen Kosten Brunsholt", "2025-03-01T09:00:00+00:00"),
    };
    // Makes sure the chain is really what is tested. If A and C became similar by themselves, the
    // grouping below would succeed without any transitivity.
    ASSERT_FALSE(
        detail::_topics_are_similar(detail::_topic_tokens(records[0].title), detail::_topic_tokens(records[1].title)));
    const auto topics = build_topic_groups(records);
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].article_ids, (List{"a", "b", "c"}));
    // The label is taken from the newest member, here "a", and not from the first record in the
    // input.
    EXPECT_EQ(topics[0].label, "Hafen Kosten Streit Gemeinde");
    EXPECT_EQ(topics[0].links,
              (List{"https://inselbote.example/a", "https://inselbote.example/b", "https://inselbote.example/c"}));
}

// "Kurtaxe steigt" leads because its newest member is from 09:00 UTC, although its other member,
// from 08:00 UTC, is older than both topics of 08:30. Compared as text, "11:00:00+03:00" would
// wrongly come first. The two ties keep their input order, and the record whose date cannot be
// read goes last although it was passed first.
TEST(TopicGroups, OrderedByNewestMembersStablyWithOffsetsAsInstants) {
    const std::vector<ArticleRecord> records = {
        article("undated", "Seehundstation zählt Jungtiere", "irgendwann"),
        article("utc9", "Kurtaxe steigt", "2025-03-01T09:00:00+00:00"),
        article("local11", "Kurtaxe steigt", "2025-03-01T11:00:00+03:00"),  // 08:00 UTC
        article("tie1", "Deichbau beginnt", "2025-03-01T08:30:00Z"),
        article("tie2", "Leuchtturm leuchtet", "2025-03-01T09:30:00+01:00"),  // also 08:30 UTC
        article("old", "Wochenmarkt öffnet", "2024-12-24"),
    };
    EXPECT_EQ(member_ids(build_topic_groups(records)),
              (std::vector<List>{{"utc9", "local11"}, {"tie1"}, {"tie2"}, {"old"}, {"undated"}}));
}

// Equality of titles is no rule of its own. "Fähre" and "Wattenmeer" yield one token each and the
// third title none, so their copies stay apart, while "Fähre Sturm" shares two tokens in sets of
// two and joins. Their addresses differ, so the copies are not taken for one article either.
TEST(TopicGroups, TitlesSimilarToNothingStandAloneEvenWhenEqual) {
    const std::vector<ArticleRecord> records = {
        article("1", "Fähre", "2025-03-01T10:00:00+00:00"),
        article("2", "Fähre", "2025-03-01T09:00:00+00:00"),
        article("3", "Tessholm und die Nordsee", "2025-03-01T08:00:00+00:00"),
        article("4", "Tessholm und die Nordsee", "2025-03-01T07:00:00+00:00"),
        article("5", "Fähre Sturm", "2025-03-01T06:00:00+00:00"),
        article("6", "Fähre Sturm", "2025-03-01T05:00:00+00:00"),
        article("7", "Wattenmeer", "2025-03-01T04:00:00+00:00"),
        article("8", "Wattenmeer", "2025-03-01T03:00:00+00:00"),
    };
    EXPECT_EQ(member_ids(build_topic_groups(records)),
              (std::vector<List>{{"1"}, {"2"}, {"3"}, {"4"}, {"5", "6"}, {"7"}, {"8"}}));
}

namespace {

// The reference grouping: sort newest first, test every pair of records
// close in time, union–find, one group per root in sorted order.
std::vector<List> groups_of_every_pair(const std::vector<ArticleRecord>& records) {
    // From here on positions mean places in the sorted order, and `order` leads back to the
    // record. Addresses are not looked at, so the result can be compared with build_topic_groups
    // only for records that are not one article read twice.
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    // The strict "greater than" puts the newest first and leaves equal times to the stable sort,
    // which keeps their input order. Both the member order and the topic order follow from this.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return detail::_topic_datetime(records[a]) > detail::_topic_datetime(records[b]);
    });
    // Both vectors are filled in sorted order and are indexed by sorted position, not by the
    // record's place in the input.
    std::vector<TopicTokens> tokens;
    std::vector<detail::TopicDateTime> times;
    for (std::size_t i : order) {
        // The publisher's name has to go before the title is split, otherwise its words would
        // count as shared between unrelated reports of one publisher.
        tokens.push_back(detail::_topic_tokens(detail::_title_without_source(records[i].title, records[i].source)));
        times.push_back(detail::_topic_datetime(records[i]));
    }
    std::vector<std::size_t> parent(order.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Climbs to the position that is its own parent. This ends because links are set only between
    // two different roots, so no cycle can form.
    auto find = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i];
        return i;
    };
    // Time and similarity are tested for the pair itself, not for the groups it belongs to. A
    // group can therefore reach further than the time window, as long as it is linked step by
    // step.
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = i + 1; j < order.size(); ++j)
            if (detail::_topics_are_close(times[i], times[j]) && detail::_topics_are_similar(tokens[i], tokens[j]) &&
                find(i) != find(j))
                parent[find(j)] = find(i);
    std::vector<List> groups;
    // -1 marks a root without a group yet. A root need not be the newest of its set: if 1 joins 3
    // and then 2 joins 3, root 1 is hung below 2. Numbering groups when their first member turns
    // up, instead of by root, keeps them ordered by newest member.
    std::vector<int> group_of_root(order.size(), -1);
    for (std::size_t i = 0; i < order.size(); ++i) {
        // A reference, so the number assigned below is stored for later members of the same root.
        // The vector it points into does not grow in this loop.
        int& group = group_of_root[find(i)];
        if (group < 0) {
            group = static_cast<int>(groups.size());
            groups.emplace_back();
        }
        groups[static_cast<std::size_t>(group)].push_back(records[order[i]].record_id);
    }
    return groups;
}

// Records with the titles, ids "0", "1", ..., the first one newest.
std::vector<ArticleRecord> titled(const List& titles) {
    // The minutes count down from 50, so record 0 gets 10:50 and record 1 gets 10:49. Up to 41
    // titles work, the last at 10:10; beyond that the minute would have one digit and no longer be
    // a proper time. The records lie within one hour, so the time window does not separate them.
    std::vector<ArticleRecord> records;
    for (std::size_t i = 0; i < titles.size(); ++i)
        records.push_back(
            article(std::to_string(i), titles[i], "2025-03-01T10:" + std::to_string(50 - i) + ":00+00:00"));
    return records;
}

// `count` short words that no other title holds.
std::string unique_words(const std::string& prefix, int count) {
    // Prefix "wa" with a count of 2 gives " waax wabx". With two-letter prefixes the words have
    // four letters: just long enough to become tokens, too short to count as long ones. A count
    // above 26 would run past "z".
    std::string words;
    for (int i = 0; i < count; ++i) words += " " + prefix + std::string(1, static_cast<char>('a' + i)) + "x";
    return words;
}

}  // namespace

TEST(TopicGroups, TrickyTitlesGroupAsWhenComparingEveryPair) {
    struct Case {
        const char* what;
        List titles;
        std::vector<List> groups;
    };
    // In the last row title 1 reaches the others only through title 4, by "orkan" and "bilanz";
    // title 2 links 4 with 3 by "hafen" and "strand". Title 0 shares "markt" and "schule" with
    // title 3, but both have four words, so it stays out. In the first row with very many words,
    // titles 0 and 2 share three words, and the title of three words draws in title 3; the last
    // title shares two with the large ones, but has four itself.
    const Case cases[] = {
        {"two shared short words in sets of five are not enough",
         {"Fähre Sturm Kosten Deich Markt", "Fähre Sturm Bilanz Schule Orkan"},
         {{"0"}, {"1"}}},
        {"a title of three words sharing two of them joins both",
         {"Fähre Sturm Kosten Deich Markt", "Fähre Sturm Kiel", "Fähre Sturm Bilanz Schule Orkan"},
         {{"0", "1", "2"}}},
        {"the smallest holder of a word pair joins no other, two of those share a third word",
         {"Fähre Sturm Kosten Deich", "Fähre Sturm Hafen Bilanz Schule", "Fähre Sturm Hafen Orkan Markt Strand"},
         {{"0"}, {"1", "2"}}},
        {"two shared words in sets of four, five and six",
         {"Fähre Sturm Kosten Deich", "Fähre Sturm Hafen Bilanz Schule", "Fähre Sturm Orkan Markt Strand Kiel"},
         {{"0"}, {"1"}, {"2"}}},
        {"a long shared word joins with one more shared word, in titles of any size; stems count",
         {"Wattenmeer Kosten Deich Markt Schule", "Wattenmeeres Kosten Bilanz Orkan Kiel", "Leuchtturms Strand",
          "Leuchtturm Orkan", "Festivals Deich"},
         {{"0", "1"}, {"2"}, {"3"}, {"4"}}},
        {"a prize draw's prefix is a short word of its own",
         {"Konzertverlosung Strand", "Konzert Strand Sommer Abend", "Konzert Strand Sommer Kosten Hafen"},
         {{"0", "1", "2"}}},
        {"equal titles without tokens or with a single short one stay apart; equal titles of two join",
         {"Fähre", "Fähre", "Tessholm und die Nordsee", "Tessholm und die Nordsee", "Fähre Sturm", "Fähre Sturm"},
         {{"0"}, {"1"}, {"2"}, {"3"}, {"4", "5"}}},
        {"titles of very many words: two shared words join a small title, three always join",
         {"Fähre Sturm Hafen" + unique_words("wa", 15), "Fähre Sturm Deich",
          "Fähre Sturm Hafen" + unique_words("wb", 16), "Fähre Sturm" + unique_words("wc", 17),
          "Hafen Sturm Kosten Bilanz"},
         {{"0", "1", "2", "3"}, {"4"}}},
        {"titles of very many words sharing two of them with each other or a large title stay apart",
         {"Fähre Sturm" + unique_words("wc", 17), "Fähre Sturm" + unique_words("wd", 17),
          "Fähre Kosten" + unique_words("we", 17), "Fähre Kosten Bilanz Orkan"},
         {{"0"}, {"1"}, {"2"}, {"3"}}},
        {"a chain of titles joins through later ones",
         {"Markt Schule Kosten Deich", "Orkan Bilanz Kiel", "Hafen Strand Sommer", "Hafen Strand Markt Schule",
          "Orkan Bilanz Hafen Strand"},
         {{"0"}, {"1", "2", "3", "4"}}},
    };
    for (const auto& c : cases) {
        const auto records = titled(c.titles);
        // The reference is held against the hand-written groups as well. The generated test
        // further down has no such lists and depends on the reference being right.
        EXPECT_EQ(groups_of_every_pair(records), c.groups) << c.what;
        EXPECT_EQ(member_ids(build_topic_groups(records)), c.groups) << c.what;
    }
}

TEST(TopicGroups, APublishersNameAppendedToTitlesJoinsNothing) {
    struct Case {
        const char* what;
        std::vector<Titled> titles;
        std::vector<List> groups;
    };
    // The first row and the last share two headlines almost word for word. With the name removed
    // they are apart; in the last row the record's source is a different one, the two words of the
    // name stay in both titles, and these alone join two unrelated events.
    const Case cases[] = {
        {"one publisher, unrelated events",
         {{"Inselmuseum zeigt Geschichte der Seefahrt - Inselbote", "Inselbote"},
          {"Fähre nach Tessholm fällt wegen Sturm aus - Inselbote", "Inselbote"},
          {"Gemeinderat beschließt höhere Kurtaxe für 2026 – INSELBOTE", "Inselbote"},
          {"Seehundstation päppelt Heuler auf | Inselbote", "Inselbote"}},
         {{"0"}, {"1"}, {"2"}, {"3"}}},
        {"one publisher whose name has a dash and long words, unrelated events",
         {{"Wattwanderer aus dem Schlick gerettet - Nordwest-Zeitung", "Nordwest-Zeitung"},
          {"Neuer Radweg am Deich eröffnet - Nordwest-Zeitung", "Nordwest-Zeitung"},
          {"Kurverwaltung sucht Rettungsschwimmer - Tessholmer Anzeiger", "Tessholmer Anzeiger"},
          {"Inselschule bekommt neues Dach - Tessholmer Anzeiger", "Tessholmer Anzeiger"}},
         {{"0"}, {"1"}, {"2"}, {"3"}}},
        {"several publishers, one event",
         {{"Fähre nach Tessholm fällt wegen Sturm aus - Inselbote", "Inselbote"},
          {"Sturmflut: Fähre nach Tessholm fällt wegen Sturm aus - Nordwest-Zeitung", "Nordwest-Zeitung"},
          {"Wegen Sturm: Fähre nach Tessholm fällt aus | NDR.de", "NDR.de"},
          {"Inselmuseum zeigt Geschichte der Seefahrt - Tessholmer Anzeiger", "Tessholmer Anzeiger"}},
         {{"0", "1", "2"}, {"3"}}},
        {"a name that is not the record's own source stays part of the title",
         {{"Inselmuseum zeigt Geschichte der Seefahrt - Inselbote Nordfriesland", "news.google.com"},
          {"Fähre nach Tessholm fällt wegen Sturm aus - Inselbote Nordfriesland", "news.google.com"}},
         {{"0", "1"}}},
    };
    for (const auto& c : cases) {
        std::vector<ArticleRecord> records;
        for (std::size_t i = 0; i < c.titles.size(); ++i) {
            records.push_back(
                article(std::to_string(i), c.titles[i].title, "2025-03-01T10:" + std::to_string(50 - i) + ":00+00:00"));
            // Without this the names would stay in the titles as ordinary words, since removal
            // compares the ending with the record's own source.
            records.back().source = c.titles[i].source;
        }
        const auto topics = build_topic_groups(records);
        EXPECT_EQ(member_ids(topics), c.groups) << c.what;
        EXPECT_EQ(groups_of_every_pair(records), c.groups) << c.what;
    }
    // Labels and records keep the titles as they are.
    std::vector<ArticleRecord> records = {
        article("a", "Inselmuseum zeigt Geschichte der Seefahrt - Inselbote", "2025-03-01T10:00:00+00:00")};
    records[0].source = "Inselbote";
    EXPECT_EQ(build_topic_groups(records)[0].label, "Inselmuseum zeigt Geschichte der Seefahrt");
    // Removing the name serves the comparison of titles only; the caller's record must still hold
    // the title as it was delivered.
    EXPECT_EQ(records[0].title, "Inselmuseum zeigt Geschichte der Seefahrt - Inselbote");
}

TEST(TopicGroups, IslandHeadlinesShareATopicWhenTheyReportOneEvent) {
    struct Case {
        const char* what;
        Titled a;
        Titled b;
        // How much newer the first report is than the second. The last two rows set the edge of
        // the time window: 72 hours still join, 73 do not, even with equal titles.
        hours apart;
        bool one_topic;
    };
    const Case cases[] = {
        {"one event in other words, with the publishers' names",
         {"Sturmflut auf Tessholm: Dünen an der Westküste schwer beschädigt - Inselbote", "Inselbote"},
         {"Nach der Sturmflut: Küstenschutz prüft Schäden an Tessholmer Dünen - Nordsee-Zeitung", "Nordsee-Zeitung"},
         hours{26},
         true},
        {"one event, three shared words",
         {"Maschinenschaden: Fähre „Tessholm II“ fällt für Wochen aus - Inselbote", "Inselbote"},
         {"Fähre nach Tessholm fällt nach Maschinenschaden aus - NDR", "NDR"},
         hours{5},
         true},
        {"the island's forms join nothing",
         {"Tessholmer Gemeinderat beschließt höhere Kurtaxe - Inselbote", "Inselbote"},
         {"Tessholmer Leuchtturm wird ab April saniert - Tessholmer Anzeiger", "Tessholmer Anzeiger"},
         hours{20},
         false},
        {"the island's forms and one short word join nothing",
         {"Nordseeinsel Tessholm: Sturmflut frisst 20 Meter Strand - Hamburger Abendblatt", "Hamburger Abendblatt"},
         {"Nordseeinsel Tessholm: Toter Pottwal am Strand angespült - NDR", "NDR"},
         hours{40},
         false},
        {"a Tessholmerin is no event",
         {"Tessholmerin wird Europameisterin im Kitesurfen - NDR", "NDR"},
         {"Tessholmerin eröffnet Café am Hafen - Inselbote", "Inselbote"},
         hours{3},
         false},
        {"one shared long word is no event",
         {"Weihnachtsmarkt am Hafen eröffnet - Inselbote", "Inselbote"},
         {"Chicago: Deutscher Weihnachtsmarkt lockt Tausende - RND", "RND"},
         hours{2},
         false},
        {"the same words within three days",
         {"Herbststurm: Alle Fähren nach Tessholm fallen aus - Inselbote", "Inselbote"},
         {"Herbststurm: Fähren nach Tessholm fallen wieder aus - NDR", "NDR"},
         hours{72},
         true},
        {"the same words a little later are another event",
         {"Herbststurm: Alle Fähren nach Tessholm fallen aus - Inselbote", "Inselbote"},
         {"Herbststurm: Alle Fähren nach Tessholm fallen aus - Inselbote", "Inselbote"},
         hours{73},
         false},
    };
    // The second report is at noon and the first lies `apart` hours later, which puts the first
    // one first in the sorted order.
    const sys_seconds noon = sys_days{year{2025} / October / 20} + 12h;
    for (const auto& c : cases) {
        std::vector<ArticleRecord> records = {article("a", c.a.title, utc_text(noon + c.apart)),
                                              article("b", c.b.title, utc_text(noon))};
        records[0].source = c.a.source;
        records[1].source = c.b.source;
        // With two records the number of topics tells everything: one means joined, two means
        // apart.
        EXPECT_EQ(build_topic_groups(records).size(), c.one_topic ? 1u : 2u) << c.what;
    }
}

TEST(TopicGroups, AYearOfIslandNewsNeverJoinsArticlesMonthsApart) {
    // Every month the same kind of news: a storm stops the ferries, reported
    // three times within two days. Each month is another event.
    const List reports = {"Sturm: Fähren nach Tessholm fallen aus - Inselbote",
                          "Nordseeinsel Tessholm: Fähren fallen wegen Sturm aus - NDR",
                          "Nach dem Sturm: Fähren nach Tessholm fallen weiter aus - Tessholmer Anzeiger"};
    std::vector<ArticleRecord> records;
    for (unsigned month = 1; month <= 12; ++month) {
        // Reports come at 0, 20 and 40 hours after 07:00 on the 10th, so any two of one month are
        // within the 72-hour window. From the last report to the next month's first there are at
        // least 632 hours, from February to March, so nothing can bridge two months.
        const sys_seconds first = sys_days{year{2025} / month / 10} + 7h;
        for (std::size_t r = 0; r < reports.size(); ++r)
            records.push_back(
                article(std::to_string(month) + "-" + std::to_string(r), reports[r], utc_text(first + r * 20h)));
    }
    const auto topics = build_topic_groups(records);
    ASSERT_EQ(topics.size(), 12u);
    for (const auto& topic : topics) {
        ASSERT_EQ(topic.article_ids.size(), 3u);
        // The ids look like "12-0", and the month is the part before the dash. The comparison
        // below puts the dash back, since "1" alone would also match the ids of months 10 to 12.
        const std::string month = topic.article_ids[0].substr(0, topic.article_ids[0].find('-'));
        for (const auto& id : topic.article_ids) EXPECT_TRUE(id.starts_with(month + "-")) << id;
    }

    // Reports a few days apart each still join along the chain they form.
    std::vector<ArticleRecord> chain;
    const sys_seconds start = sys_days{year{2025} / March / 1};
    // Six reports at days 0 to 10. Neighbours are 48 hours apart and join, while the first and the
    // last are 240 hours apart and belong together only through those between them.
    for (int day = 0; day < 12; day += 2)
        chain.push_back(article(std::to_string(day), reports[0], utc_text(start + day * 24h)));
    EXPECT_EQ(build_topic_groups(chain).size(), 1u);
}

TEST(TopicGroups, RecordsReadAtOneAddressUnderSimilarTitlesAreOneArticle) {
    // Sets source and address on top of article(), because these tests need several records at one
    // address, which article() by itself does not give for different ids.
    const auto read_at = [](std::string id, std::string title, std::string source, std::string address,
                            std::string published, std::string fetched_at) {
        ArticleRecord record = article(std::move(id), std::move(title), std::move(published), std::move(fetched_at));
        record.source = std::move(source);
        record.final_url = std::move(address);
        return record;
    };
    const std::string page = "https://inselbote.example/faehren";
    const std::string home = "https://inselbote.example/";
    const std::vector<ArticleRecord> records = {
        // Google News first, the Alert an hour later and once more the next day.
        read_at("news", "Fähren nach Tessholm fallen wegen Sturm aus - Inselbote", "Inselbote", page,
                "2025-03-01T09:00:00+00:00", "2025-03-01T10:00:00+00:00"),
        read_at("alert", "<b>Tessholm</b>: Fähren fallen wegen Sturm aus", "inselbote.example", page,
                "2025-03-01T09:05:00+00:00", "2025-03-01T11:00:00+00:00"),
        read_at("later", "<b>Tessholm</b>: Fähren fallen wegen Sturm aus", "inselbote.example", page,
                "2025-03-02T09:05:00+00:00", "2025-03-02T11:00:00+00:00"),
        // The page filled anew weeks on is another article.
        read_at("again", "Fähren nach Tessholm fallen wegen Sturm aus - Inselbote", "Inselbote", page,
                "2025-03-31T09:00:00+00:00", "2025-03-31T10:00:00+00:00"),
        read_at("other", "Fähren fallen wegen Sturm aus: Reederei sagt ab - NDR", "NDR", "https://ndr.example/f",
                "2025-03-01T08:00:00+00:00", "2025-03-01T10:00:00+00:00"),
        // Links that end on a home page under other titles stay apart.
        read_at("fest", "Hafenfest abgesagt - Inselbote", "Inselbote", home, "2025-03-02T09:00:00+00:00", ""),
        read_at("radweg", "Neuer Radweg am Deich - Inselbote", "Inselbote", home, "2025-03-02T08:00:00+00:00", ""),
    };
    // The second argument names the ids that count as new. Here the two later finds of the ferry
    // article are new, while "news", fetched first, is not.
    const auto topics = build_topic_groups(records, {"alert", "later"});
    // "news" stands for the three records at its page although "later" was published after it. The
    // topic takes its place by the time of "news" as well: it comes after "radweg" from 2 March at
    // 08:00, which would not happen if the 09:05 of "later" counted.
    EXPECT_EQ(member_ids(topics), (std::vector<List>{{"again"}, {"fest"}, {"radweg"}, {"news", "other"}}));
    const TopicGroup& ferries = topics[3];
    // Runs parallel to article_ids: the first list belongs to "news" and has the newest first, the
    // empty one belongs to "other".
    EXPECT_EQ(ferries.same_article_ids, (std::vector<List>{{"later", "alert"}, {}}));
    EXPECT_EQ(ferries.links, (List{page, "https://ndr.example/f"}));
    // The id is made from the article members alone, so finding the same article again through
    // another link does not change the topic's identity.
    EXPECT_EQ(ferries.topic_id, topic_id({"news", "other"}));
    EXPECT_EQ(ferries.new_article_count, 0);  // its first link was known before
    // Members come first, then the further records of the same articles, so a caller gets the ids
    // of the whole topic in one list.
    EXPECT_EQ(topic_record_ids(ferries), (List{"news", "other", "later", "alert"}));
    // Where no member has a second record the outer list itself is empty, not a list of empty
    // lists. Code that indexes it by member has to check this first.
    EXPECT_TRUE(topics[0].same_article_ids.empty());
    // "news" and "alert" are both new but are one article, so the count is 1 and not 2. That
    // "later" is known does not make the article an old one.
    EXPECT_EQ(build_topic_groups(records, {"news", "alert"})[3].new_article_count, 1);
}

TEST(TopicGroups, GeneratedStoreGroupsAsWhenComparingEveryPair) {
    const List common = {"Fähre",  "Sturm",  "Hafen",  "Kosten", "Deich", "Kurtaxe", "Markt", "Seehund",
                         "Schule", "Bilanz", "Strand", "Orkan",  "Kiel",  "Sommer",  "Abend", "Polizei"};
    const List rare_long = {"Wattenmeer", "Inselbahn", "Leuchtturms", "Ticketverlosung", "Gemeinderat"};
    const List ignored = {"der", "auf", "Tessholm", "und", "neue", "Bär", "Tessholmer", "Nordseeinsel"};
    // A fixed seed lets a failing run be repeated with the same records.
    std::mt19937 random(7);
    auto pick = [&](const List& words) { return words[random() % words.size()]; };
    std::vector<ArticleRecord> records;
    for (int i = 0; i < 3000; ++i) {
        // Mostly a few words; now and then a title with very many.
        const int count = random() % 60 == 0 ? 20 : 1 + static_cast<int>(random() % 6);
        std::string title;
        for (int w = 0; w < count; ++w) {
            // Out of 40 values, 0 picks a long word, 1 to 5 an ignored one, 6 to 11 a common one,
            // and the other 28 one of 400 six-letter filler words. The optional "x" after a long
            // word gives neighbours that look alike but are different tokens. The mix makes two
            // shared words frequent enough to form groups without joining everything.
            const auto kind = random() % 40;
            const std::string word = kind == 0   ? pick(rare_long) + std::string(random() % 2, 'x')
                                     : kind < 6  ? pick(ignored)
                                     : kind < 12 ? pick(common)
                                                 : "Wort" + std::string{static_cast<char>('a' + random() % 20),
                                                                        static_cast<char>('a' + random() % 20)};
            title += (w ? " " : "") + word;
        }
        // Few distinct times, so that ties test the stable order too, over more
        // days than the time window spans; some without a date.
        const auto day = random() % 10;
        // `day` runs from 1 to 9 when it is not 0, so a single "0" in front gives a valid date.
        // The ids differ, and with them the addresses, so no two records are merged as one
        // article, which the reference could not reproduce.
        records.push_back(article(std::to_string(i), title, day == 0 ? "" : "2025-03-0" + std::to_string(day)));
    }

    const auto expected = groups_of_every_pair(records);
    // Both counts guard the data, not the code under test. If nearly all records fell into one
    // topic, or hardly any were joined, the comparison below would prove little.
    EXPECT_GT(expected.size(), 300u);
    EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](const List& group) { return group.size() > 1; }), 50);
    EXPECT_EQ(member_ids(build_topic_groups(records)), expected);
}

TEST(TopicGroups, FieldsOfATopic) {
    // No published time, so the fetch time decides that this record is the newer one. It is passed
    // second below, and the member order must still put it first.
    ArticleRecord newest = article("n", "Fähre Utersand fällt aus - Inselbote", "", "2025-03-02T10:00:00+00:00");
    newest.categories = {"Verkehr", "Sonstiges"};
    ArticleRecord older =
        article("o", "Utersand: Fähre fällt aus", "2025-03-01T10:00:00+00:00", "2025-03-01T12:00:00+00:00");
    older.categories = {"Kultur", "Verkehr"};
    // "unknown" belongs to no record and must not raise the number of new articles, which stays at
    // 1 for "o".
    const auto topics = build_topic_groups({older, newest}, {"o", "unknown"});
    ASSERT_EQ(topics.size(), 1u);
    const TopicGroup& topic = topics[0];
    EXPECT_EQ(topic.topic_id, sha256_hex("n|o").substr(0, 16));
    EXPECT_EQ(topic.label, "Fähre Utersand fällt aus");
    EXPECT_EQ(topic.article_ids, (List{"n", "o"}));
    EXPECT_EQ(topic.newest_published, "2025-03-02T10:00:00+00:00");  // the fetch time stands in
    EXPECT_EQ(topic.newest_seen, "2025-03-02T10:00:00+00:00");
    EXPECT_EQ(topic.new_article_count, 1);
    // The categories of the members are merged and sorted, and "Verkehr", held by both, appears
    // once.
    EXPECT_EQ(topic.categories, (List{"Kultur", "Sonstiges", "Verkehr"}));
    EXPECT_EQ(topic.links, (List{"https://inselbote.example/n", "https://inselbote.example/o"}));
    EXPECT_TRUE(topic.summary.starts_with("Das Thema \"Fähre Utersand fällt aus\" wird in 2 Beiträgen"));

    // When no new ids are passed, nothing counts as new.
    EXPECT_EQ(build_topic_groups({older, newest})[0].new_article_count, 0);
}

TEST(SortedTopics, NewTopicsFirstEachPartNewestFirstAndStable) {
    auto topic = [](std::string id, std::string published, std::string seen, std::int64_t new_count) {
        TopicGroup group;
        group.topic_id = std::move(id);
        group.newest_published = std::move(published);
        group.newest_seen = std::move(seen);
        group.new_article_count = new_count;
        return group;
    };
    // "known-new" has the latest date of all, yet it follows "new-old" from 2024, because having
    // new articles comes before the date. How many there are does not matter: "new-old" has two
    // and still follows the ties with one each. The ties are both 10:00 UTC and keep their input
    // order. "known-seen" has no readable published time and is placed by its seen time, 4 March,
    // between 5 and 1 March.
    const std::vector<TopicGroup> topics = {
        topic("known-new", "2025-03-05T10:00:00+00:00", "", 0),
        topic("new-old", "2024-01-01T10:00:00+00:00", "", 2),
        topic("known-undated", "unbekannt", "", 0),
        topic("known-seen", "unbekannt", "2025-03-04T10:00:00+00:00", 0),
        topic("new-tie-1", "2025-03-01T10:00:00+00:00", "", 1),
        topic("new-tie-2", "2025-03-01T11:00:00+01:00", "", 1),
        topic("known-old", "2025-03-01", "", 0),
    };
    List order;
    // The result holds pointers and not copies, which is why `topics` is a named vector that
    // outlives the loop.
    for (const TopicGroup* t : _sorted_topics(topics)) order.push_back(t->topic_id);
    EXPECT_EQ(order,
              (List{"new-tie-1", "new-tie-2", "new-old", "known-new", "known-seen", "known-old", "known-undated"}));
}
