// The feed parser on our own small feeds about Tessholm: the three formats, the
// item rules, character encodings, documents that must fail, and fetch_feed
// through a loopback server.
#include "tessholm/intake/feed_parser.h"
#include "loopback_http_server.h"
#include "tessholm/net/web_fetcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessholm {
namespace {

using test::HttpResponse;
using test::LoopbackHttpServer;

// Feeds small documents to the parser and compares the items, or the message of the error, with
// what is expected. Documents are built as text by helpers, because encodings, entity declarations
// and malformed markup must reach the parser byte for byte. Most tests go through parse or
// failure_of, which use one feed address for them all; the last one goes through fetch_feed and a
// local server instead. A document either yields its usable items or fails as a whole with a
// FeedError.
constexpr const char* FEED_URL = "https://news.google.com/rss/search?q=Tessholm&hl=de";

std::vector<FeedItem> parse(std::string_view document) { return parse_feed(document, FEED_URL); }

// Catches FeedError alone; an exception of another type leaves the helper and fails the test. The
// text for no failure matches none of the expected messages, so a document that parses by mistake
// shows up in the comparison.
std::string failure_of(std::string_view document) {
    try {
        parse(document);
    } catch (const FeedError& error) {
        return error.what();
    }
    return "(no failure)";
}

// An RSS 2.0 document whose channel has its own title and link before the items.
std::string rss(std::string_view items, std::string_view namespaces = "") {
    // The namespaces text is appended directly after the version attribute and therefore has to
    // begin with a blank. Both views are turned into strings first, since a string and a
    // string_view cannot be joined with a plus sign.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"" + std::string(namespaces) +
           "><channel><title>Inselbote</title><link>https://inselbote.example/</link>\n" + std::string(items) +
           "\n</channel></rss>";
}

TEST(FeedParserTest, ReadsAGoogleNewsItem) {
    // The description is escaped twice, as HTML inside XML. Decoding the XML turns &lt; into an
    // angle bracket but &amp;nbsp; only into &nbsp;, so the text needs a second pass before the
    // blanks appear.
    const std::string feed = rss(R"(
<item>
  <title>Fähre nach Tessholm fällt am Wochenende aus - Inselbote</title>
  <link>https://news.google.com/rss/articles/CBMiQ2h0dHBz?oc=5&amp;hl=de</link>
  <guid isPermaLink="false">CBMiQ2h0dHBz</guid>
  <pubDate>Mon, 06 Jan 2025 09:30:00 GMT</pubDate>
  <description>&lt;a href="https://news.google.com/rss/articles/CBMiQ2h0dHBz?oc=5" target="_blank"&gt;Fähre nach Tessholm fällt am Wochenende aus&lt;/a&gt;&amp;nbsp;&amp;nbsp;&lt;font color="#6f6f6f"&gt;Inselbote&lt;/font&gt;</description>
  <source url="https://www.inselbote.example">Inselbote</source>
</item>
<item>
  <title>Neuer Deich für Tessholm</title>
  <link>https://www.tessholmer-zeitung.example/deich</link>
</item>)");

    const std::vector<FeedItem> items = parse(feed);

    ASSERT_EQ(items.size(), 2u);
    const FeedItem& item = items[0];
    EXPECT_EQ(item.title, "Fähre nach Tessholm fällt am Wochenende aus - Inselbote");
    EXPECT_EQ(item.url, "https://news.google.com/rss/articles/CBMiQ2h0dHBz?oc=5&hl=de");
    // The markup stays in the summary; the two no-break spaces between the link and the font
    // element shrink to one blank.
    EXPECT_EQ(item.summary,
              "<a href=\"https://news.google.com/rss/articles/CBMiQ2h0dHBz?oc=5\" target=\"_blank\">Fähre nach "
              "Tessholm fällt am Wochenende aus</a> <font color=\"#6f6f6f\">Inselbote</font>");
    EXPECT_EQ(item.source, "Inselbote");
    EXPECT_EQ(item.published, "2025-01-06T09:30:00+00:00");
    EXPECT_EQ(item.feed_url, FEED_URL);

    EXPECT_EQ(items[1].title, "Neuer Deich für Tessholm");
    EXPECT_EQ(items[1].summary, "");
    // Without a source element the host of the link takes its place.
    EXPECT_EQ(items[1].source, "www.tessholmer-zeitung.example");
    EXPECT_EQ(items[1].published, "");
}

TEST(FeedParserTest, ReadsAnRss1Document) {
    // In RSS 1.0 the item elements stand beside the channel, not inside it. The channel also has
    // an element called items, which must not be mistaken for an item.
    const std::string feed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/"
         xmlns:dc="http://purl.org/dc/elements/1.1/">
  <channel rdf:about="https://inselbote.example/rss">
    <title>Inselbote</title>
    <link>https://inselbote.example/</link>
    <items><rdf:Seq><rdf:li rdf:resource="https://inselbote.example/hafen"/></rdf:Seq></items>
  </channel>
  <item rdf:about="https://inselbote.example/hafen">
    <title>Hafen von Tessholm wird ausgebaggert</title>
    <link>https://inselbote.example/hafen</link>
    <description>Die Arbeiten beginnen im März.</description>
    <dc:creator>Wiebke Janssen</dc:creator>
    <dc:date>2025-03-01T08:00:00+01:00</dc:date>
  </item>
</rdf:RDF>)";

    const std::vector<FeedItem> items = parse(feed);

    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "Hafen von Tessholm wird ausgebaggert");
    EXPECT_EQ(items[0].url, "https://inselbote.example/hafen");
    EXPECT_EQ(items[0].summary, "Die Arbeiten beginnen im März.");
    // No source element here, so dc:creator supplies the source in preference to the link's host.
    EXPECT_EQ(items[0].source, "Wiebke Janssen");
    EXPECT_EQ(items[0].published, "2025-03-01T08:00:00+01:00");  // ISO 8601 stays as written
}

TEST(FeedParserTest, ReadsAnAtomFeed) {
    // The first link has a blank href and is passed over; the next one wins by its position
    // although its rel is related and an alternate link follows. In the same way updated beats
    // published because it comes first. The second entry has a title but no link with an address
    // or text, so it yields no item.
    const std::string feed = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom">
  <title>Tessholm – Google Alert</title>
  <link href="https://www.google.com/alerts/feeds/1/2" rel="self"/>
  <entry>
    <title type="html">&lt;b&gt;Tessholm&lt;/b&gt; baut den Deich aus</title>
    <link rel="self" href="  "/>
    <link rel="related" href="https://www.google.com/url?rct=j&amp;url=https://inselbote.example/deich"/>
    <link rel="alternate" href="https://inselbote.example/deich-alternate"/>
    <updated>2025-02-03T10:00:00Z</updated>
    <published>2025-02-01T07:00:00Z</published>
    <author><name>Hauke Peters</name><uri>https://inselbote.example/peters</uri></author>
    <content type="html">&lt;p&gt;Der &lt;b&gt;Deich&lt;/b&gt; wird erhöht.&lt;/p&gt;</content>
  </entry>
  <entry>
    <title>Ohne Verweis</title>
    <link rel="alternate"/>
    <link rel="related" href=""> </link>
  </entry>
</feed>)";

    const std::vector<FeedItem> items = parse(feed);

    // One item also shows that the feed's own title and self link are not taken for an entry.
    ASSERT_EQ(items.size(), 1u);
    const FeedItem& entry = items[0];
    EXPECT_EQ(entry.title, "<b>Tessholm</b> baut den Deich aus");
    // The address is kept as the feed gives it; the target inside its query is not unwrapped.
    EXPECT_EQ(entry.url, "https://www.google.com/url?rct=j&url=https://inselbote.example/deich");
    EXPECT_EQ(entry.published, "2025-02-03T10:00:00Z");
    // The text of all the author's children, run together.
    EXPECT_EQ(entry.source, "Hauke Petershttps://inselbote.example/peters");
    EXPECT_EQ(entry.summary, "<p>Der <b>Deich</b> wird erhöht.</p>");
}

struct ItemCase {
    const char* name;
    const char* item;                                // inside an RSS channel; the media and dc prefixes are declared
    std::vector<std::vector<std::string>> expected;  // per item: title, url, source, published
};

TEST(FeedParserTest, FollowsTheItemRules) {
    // A title that is blank once the XML is decoded is skipped, and the search goes on. The
    // escaped &amp;nbsp; is still the text &nbsp; at that point, so it counts as found, stops the
    // search before the later title and then cleans away to nothing, which drops the item.
    const std::vector<ItemCase> cases = {
        {"a deeper media:title stands in for an empty title",
         "<item><title> </title><link>https://a.example/1</link>"
         "<media:group><media:title>Watt-Führung</media:title></media:group></item>",
         {{"Watt-Führung", "https://a.example/1", "a.example", ""}}},
        {"a title of an escaped no-break space ends the search and drops the item",
         "<item><title>&amp;nbsp;</title><title>Später</title><link>https://a.example/1</link></item>",
         {}},
        {"an item with only a guid is passed over",
         "<item><title>Nur guid</title><guid>https://a.example/guid</guid></item>",
         {}},
        {"an item without any title is passed over",
         "<item><link>https://a.example/1</link><description>Text</description></item>",
         {}},
        {"names count without regard to case or namespace",
         "<item><TITLE>Groß</TITLE><Link>https://a.example/2</Link>"
         "<PubDate>Tue, 07 Jan 2025 10:00:00 +0100</PubDate><DC:Creator xmlns:DC=\"urn:x\">Kai</DC:Creator></item>",
         {{"Groß", "https://a.example/2", "Kai", "2025-01-07T09:00:00+00:00"}}},
        {"the first date element in document order wins",
         "<item><title>T</title><link>https://a.example/3</link>"
         "<dc:date>2025-01-07T09:00:00Z</dc:date><pubDate>Tue, 07 Jan 2025 10:00:00 +0100</pubDate></item>",
         {{"T", "https://a.example/3", "a.example", "2025-01-07T09:00:00Z"}}},
        {"href wins over the text; a blank href falls back to the text",
         "<item><title>T</title><link href=\"https://href.example/\">https://text.example/</link></item>"
         "<item><title>U</title><link href=\" \">https://text.example/u</link></item>",
         {{"T", "https://href.example/", "href.example", ""}, {"U", "https://text.example/u", "text.example", ""}}},
        {"a relative link stays relative and has no host for a source",
         "<item><title>T</title><link>/news/1</link></item>",
         {{"T", "/news/1", "", ""}}},
        {"the fallback source keeps the host as written, port included",
         "<item><title>T</title><link>http://user@Inselbote.example:8080/a?b#c</link></item>",
         {{"T", "http://user@Inselbote.example:8080/a?b", "user@Inselbote.example:8080", ""}}},
        {"a host with an unbalanced bracket gives an empty source, not a failure",
         "<item><title>T</title><link>http://[fe80::1/a</link></item>",
         {{"T", "http://[fe80::1/a", "", ""}}},
        {"a blank source element falls back to the host",
         "<item><title>T</title><link>https://b.example/x</link><source> </source></item>",
         {{"T", "https://b.example/x", "b.example", ""}}},
        {"nested items are read each by itself; the outer one sees the inner elements",
         "<item><link>https://outer.example/</link>"
         "<item><title>Innen</title><link>https://inner.example/</link></item></item>",
         {{"Innen", "https://outer.example/", "outer.example", ""},
          {"Innen", "https://inner.example/", "inner.example", ""}}},
        {"text of child elements runs together, comments add nothing",
         "<item><title>Deich<b>bau</b> <!-- x -->beginnt</title><link>https://a.example/<![CDATA[4]]></link></item>",
         {{"Deichbau beginnt", "https://a.example/4", "a.example", ""}}},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The media and dc prefixes have to be declared here, because one undeclared prefix makes
        // the parser reject the whole feed.
        const auto items = parse(rss(
            c.item, " xmlns:media=\"http://search.yahoo.com/mrss/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""));
        // An assertion and not an expectation, since the loop below indexes both lists together.
        // Where no item is expected, this count is the whole check.
        ASSERT_EQ(items.size(), c.expected.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].title, c.expected[i][0]);
            EXPECT_EQ(items[i].url, c.expected[i][1]);
            EXPECT_EQ(items[i].source, c.expected[i][2]);
            EXPECT_EQ(items[i].published, c.expected[i][3]);
        }
    }
}

TEST(FeedParserTest, CutsTitlesOverAThousandCharactersAtABlank) {
    // Adds up to 990 + 1 + 6 = 997 characters. The limit of 1,000 leaves 997 for text when three
    // dots are appended, so the blank at 991 is the last one that can serve as the cut.
    const std::string words_997 = std::string(990, 'a') + " " + std::string(6, 'b');  // a blank at 991
    struct Case {
        const char* name;
        std::string title;
        // Empty when the title is expected back unchanged; the comparison then uses the title
        // itself.
        std::string expected;
    };
    // With the blank at 991 the b's after it are dropped too, leaving 990 a's and the dots. A
    // blank as character 998 lies outside the first 997, so that title is cut at 997 as if it had
    // none.
    const Case cases[] = {
        {"exactly 1,000 characters are kept", std::string(1000, 'x'), std::string(1000, 'x')},
        {"1,000 umlauts are 1,000 characters",
         std::string(500, 'x') +
             [] {
                 std::string umlauts;
                 // Two bytes each in UTF-8: the title has 1,000 characters but 1,500 bytes, so a
                 // limit counted in bytes would cut it.
                 for (int i = 0; i < 500; ++i) umlauts += "ü";
                 return umlauts;
             }(),
         ""},
        {"cut back to the last blank within the first 997", words_997 + std::string(8'000'000, 'c'),
         std::string(990, 'a') + "..."},
        {"without a blank cut at 997", std::string(1001, 'x'), std::string(997, 'x') + "..."},
        {"a blank just after the 997th character does not count", std::string(997, 'x') + " " + std::string(10, 'y'),
         std::string(997, 'x') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = parse(rss("<item><title>" + c.title + "</title><link>https://a.example/1</link></item>"));
        ASSERT_EQ(items.size(), 1u);
        // Compares against the title itself where no other text is given.
        EXPECT_EQ(items[0].title, c.expected.empty() ? c.title : c.expected);
    }
}

TEST(FeedParserTest, AWellFormedDocumentWithoutItemsGivesNoItems) {
    // No items is a normal result as long as there is a root element; a body without one is a
    // FeedError, as the failure cases show.
    EXPECT_TRUE(parse(rss("")).empty());
    EXPECT_TRUE(parse("<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Leer</title></feed>").empty());
}

// Bytes in the named encoding; the expected title in UTF-8.
struct EncodingCase {
    const char* name;
    // A string with its own length, because UTF-16 text has a zero byte in each ASCII character
    // and would end at the first of them as a C string.
    std::string document;
    const char* title;
};

// The title bytes are inserted without conversion. The markup around them is plain ASCII, which
// the single-byte encodings tested here share, so just the title depends on the declared encoding.
std::string declared(const char* encoding, const std::string& title_bytes) {
    return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n<rss><channel><item><title>" +
           title_bytes + "</title><link>https://a.example/</link></item></channel></rss>";
}

// Writes the byte-order mark and then two bytes per code unit. For the euro sign, U+20AC, that is
// AC 20 in little-endian order and 20 AC in big-endian order.
std::string utf16(const std::u16string& text, bool little_endian) {
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        // The braces build a string of exactly these two characters, zero bytes included.
        bytes += little_endian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

TEST(FeedParserTest, ReadsTheDeclaredEncoding) {
    // The declaration says UTF-16 without a byte order, so the same text serves both orders and
    // the mark at the start decides.
    const std::u16string utf16_feed =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><rss><channel><item><title>Fähre nach Tessholm €</title>"
        u"<link>https://a.example/</link></item></channel></rss>";
    // The two ISO rows use the same bytes on purpose: A4 is the euro sign in ISO-8859-15 but the
    // currency sign in ISO-8859-1, and BD is œ in one and ½ in the other. Treating the two
    // encodings as one would fail a row.
    const std::vector<EncodingCase> cases = {
        {"windows-1252", declared("windows-1252", "F\xE4hre \x80 \x84Tessholm\x93"), "Fähre € „Tessholm“"},
        {"ISO-8859-15", declared("ISO-8859-15", "\xA4 und \xBD"), "€ und œ"},
        {"ISO-8859-1", declared("ISO-8859-1", "\xA4 und \xBD"), "¤ und ½"},
        {"windows-1251", declared("windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет"},
        {"KOI8-R", declared("KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4"), "Привет"},
        {"no declaration means UTF-8", "<rss><item><title>Fähre</title><link>https://a.example/</link></item></rss>",
         "Fähre"},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + declared("UTF-8", "Fähre"), "Fähre"},
        {"UTF-16LE with byte-order mark", utf16(utf16_feed, true), "Fähre nach Tessholm €"},
        {"UTF-16BE with byte-order mark", utf16(utf16_feed, false), "Fähre nach Tessholm €"},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = parse(c.document);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].title, c.title);
    }
}

struct FailureCase {
    const char* name;
    std::string document;
    // Each part must occur somewhere in the message; their order is not checked, nor is the text
    // between them.
    std::vector<std::string> message_parts;
};

TEST(FeedParserTest, FailsTheWholeFeedOnDocumentsThatAreNotWellFormed) {
    // A complete, usable item. Placed in documents that break before or after it, it shows that
    // the error discards items already read instead of returning a partial list.
    const std::string good_item = "<item><title>Gut</title><link>https://a.example/</link></item>";
    // Positions count from 1. In the entity row <item><title>Sturm takes 18 columns, so the
    // reference starts at 19. In the HTML row the unclosed meta element makes </head> the
    // mismatch; that tag starts at column 58 and its name, the position reported, at 60. The cut
    // after 120 bytes falls inside the channel's own link, before the item.
    const std::vector<FailureCase> cases = {
        {"an empty body", "", {"Feed ist kein wohlgeformtes XML (Zeile 1, Spalte 1): kein Element gefunden"}},
        {"an undeclared entity",
         "<?xml version=\"1.0\"?>\n<rss><channel>\n<item><title>Sturm&nbsp;flut</title></item>" + good_item +
             "</channel></rss>",
         {"(Zeile 3, Spalte 19): nicht deklarierte Entität „&nbsp;“"}},
        {"an undeclared entity behind an external DTD that is not read",
         "<!DOCTYPE rss SYSTEM \"http://127.0.0.1:9/rss-0.91.dtd\">\n<rss><channel>" + good_item +
             "<item><title>&auml;</title></item></channel></rss>",
         {"(Zeile 2, Spalte ", "nicht deklarierte Entität „&auml;“"}},
        {"an HTML page",
         "<!DOCTYPE html>\n<html><head><title>Tessholm</title><meta "
         "charset=\"utf-8\"></head>\n<body><p>Hallo</body></html>",
         {"(Zeile 2, Spalte 60): End-Tag passt nicht zum Start-Tag"}},
        {"a feed cut off", rss(good_item).substr(0, 120), {"kein Element gefunden"}},
        {"an undeclared namespace prefix",
         "<rss><channel><atom:link href=\"x\"/></channel></rss>",
         {"(Zeile 1, Spalte 15): nicht deklariertes Namensraum-Präfix"}},
        {"bytes invalid in UTF-8",
         "<rss><item><title>F\xE4hre</title></item></rss>",
         {"(Zeile 1, Spalte 20): ungültiges Zeichen"}},
        {"a multi-byte legacy encoding",
         declared("GB2312", "\xB5\xBA"),
         {"(Zeile 1, Spalte ", "Zeichenkodierung „GB2312“ wird nicht unterstützt"}},
        {"an encoding nobody knows", declared("x-inselcode", "Text"), {"unbekannte Zeichenkodierung „x-inselcode“"}},
        {"junk after the document", rss(good_item) + "<rss/>", {"Inhalt nach dem Wurzelelement"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = failure_of(c.document);
        for (const std::string& part : c.message_parts) {
            EXPECT_NE(message.find(part), std::string::npos) << message;
        }
    }
}

TEST(FeedParserTest, ExpandsTheDocumentsOwnEntities) {
    // Declaring nbsp in the internal subset is what makes &nbsp; usable in this document; the same
    // reference without a declaration fails the feed.
    const std::string feed = R"(<?xml version="1.0"?>
<!DOCTYPE rss [
  <!ENTITY insel "Tessholm">
  <!ENTITY nbsp "&#160;">
]>
<rss><channel><item><title>&insel;&nbsp;feiert</title><link>https://a.example/</link></item></channel></rss>)";

    const auto items = parse(feed);

    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "Tessholm feiert");
}

TEST(FeedParserTest, RefusesAnEntityExpansionBomb) {
    // Ten levels of ten references each: w1 stands for 50 letters, w2 for 500 and w10 for 5 ×
    // 10^10, from a document of less than one kilobyte. The test can finish only if expansion
    // stops early.
    std::string feed = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [\n<!ENTITY w0 \"Welle\">\n";
    for (int level = 1; level <= 10; ++level) {
        const std::string below = "&w" + std::to_string(level - 1) + ";";
        std::string ten;
        for (int i = 0; i < 10; ++i) ten += below;
        feed += "<!ENTITY w" + std::to_string(level) + " \"" + ten + "\">\n";
    }
    feed += "]>\n<rss><channel><item><title>&w10;</title><link>https://a.example/</link></item></channel></rss>";

    EXPECT_NE(failure_of(feed).find("Entitäten wachsen unverhältnismäßig"), std::string::npos);
}

// Expansion that stays within expat's ratio still ends at the text bound: a
// reference of 3 bytes that stands for 290 grows a document 97-fold.
TEST(FeedParserTest, RefusesMoreItemTextThanAFeedMayHaveBytes) {
    // 120,000 references of 3 bytes are 360,000 bytes of document and expand to 34,800,000 bytes,
    // just above the 33,554,432 of 32 MiB. Fewer than about 115,700 references would stay under
    // the bound and pass.
    const std::string reference = "&w;";
    std::string references;
    references.reserve(3 * 120'000);
    for (int i = 0; i < 120'000; ++i) references += reference;
    const std::string feed = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [<!ENTITY w \"" + std::string(290, 'w') +
                             "\">]>\n<rss><channel><item><title>Welle</title><link>https://a.example/</link>"
                             "<description>" +
                             references + "</description></item></channel></rss>";

    EXPECT_EQ(failure_of(feed), "Feed enthält mehr als 32 MiB Text; nicht weiter gelesen");
}

TEST(FeedParserTest, RefusesDocumentsNestedDeeperThanAThousandLevels) {
    // Opens and closes the given number of elements inside the item, so the document is well
    // formed and depth alone can make it fail.
    const auto nested = [](std::size_t levels_below_item) {
        std::string feed = "<rss><channel><item><title>Tief</title><link>https://a.example/</link>";
        for (std::size_t i = 0; i < levels_below_item; ++i) feed += "<a>";
        for (std::size_t i = 0; i < levels_below_item; ++i) feed += "</a>";
        return feed + "</item></channel></rss>";
    };
    // A million elements that are not closed. The expected message is the one about depth, not the
    // one about a missing end, so parsing has to stop at the limit.
    std::string endless = "<rss>";
    for (int i = 0; i < 1'000'000; ++i) endless += "<a>";

    EXPECT_EQ(parse(nested(997)).size(), 1u);  // 1000 levels with rss, channel and item
    EXPECT_EQ(failure_of(nested(998)), "Feed ist zu tief verschachtelt (mehr als 1000 Ebenen)");
    EXPECT_EQ(failure_of(endless), "Feed ist zu tief verschachtelt (mehr als 1000 Ebenen)");
}

TEST(FeedParserTest, NeverLoadsAnythingFromOutsideTheDocument) {
    LoopbackHttpServer server;
    // Answers with valid content, so a request would succeed and be counted. The zero count below
    // therefore means that nothing was asked for, not that loading failed.
    server.set_fallback(
        [](const test::HttpRequest&) { return HttpResponse::ok("<!ENTITY gruss \"Moin\">", "application/xml-dtd"); });
    // Three ways to point outside: the external DTD, a general entity used in the title, and a
    // parameter entity used within the declarations.
    const std::string feed = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss SYSTEM \"" + server.url("/rss.dtd") +
                             "\" [\n  <!ENTITY draussen SYSTEM \"" + server.url("/draussen.txt") +
                             "\">\n  <!ENTITY % mehr SYSTEM \"" + server.url("/mehr.ent") +
                             "\">\n  %mehr;\n]>\n<rss><channel><item><title>Vorspann &draussen;</title>"
                             "<link>https://a.example/</link></item></channel></rss>";

    const auto items = parse(feed);

    ASSERT_EQ(items.size(), 1u);
    // The external entity adds no text and no error, and the blank before it is trimmed.
    EXPECT_EQ(items[0].title, "Vorspann");
    EXPECT_EQ(server.request_count(), 0u);
}

TEST(FeedParserTest, FetchesAFeedAndKeepsTheGivenAddress) {
    LoopbackHttpServer server;
    server.route("/feed.xml",
                 HttpResponse::ok(rss("<item><title>Ebbe</title><link>/watt</link></item>"), "application/rss+xml"));
    // The feed is asked for at an address that redirects, which lets the test tell the given
    // address from the final one; feed_url must be the given one.
    server.route("/alt.xml", HttpResponse::redirect(301, "/feed.xml"));
    server.route("/seite", HttpResponse::ok("<html><body><p>Keine Nachrichten</body></html>"));

    const auto items = fetch_feed(server.url("/alt.xml"));

    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "Ebbe");
    EXPECT_EQ(items[0].url, "/watt");  // never resolved against the feed's address
    EXPECT_EQ(items[0].feed_url, server.url("/alt.xml"));
    // The two error types separate the stages: a missing page fails while fetching, whereas the
    // HTML page arrives properly and fails while being parsed.
    EXPECT_THROW(fetch_feed(server.url("/fehlt")), FetchError);
    EXPECT_THROW(fetch_feed(server.url("/seite")), FeedError);
}

}  // namespace
}  // namespace tessholm
