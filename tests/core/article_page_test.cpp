// The article page reader: which text and title a page yields, how its bytes
// are decoded, when text is useful, and reading a page over loopback HTTP.
#include "tessholm/intake/article_page.h"
#include "loopback_http_server.h"
#include "tessholm/net/web_fetcher.h"
#include "tessholm/text/text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

// The decoder is internal to the core library; its tests reach it here.
#include "tessholm/intake/page_encoding.h"

namespace tessholm {
namespace {

using test::HttpResponse;
using test::LoopbackHttpServer;

// Feeds small pages to the article extractor and compares the text and title it returns, first in
// whole-page mode and then in the default mode, where the charset of the content type matters. The
// UTF-8 decoder, the markup stripper and the usefulness check are called directly, and the last
// tests fetch pages from a loopback server, joining download, decoding and extraction. Most tests
// walk a table of inputs and expected results, so a new case is a new row. Rows of this type hold
// the page, then its text, then its title.
struct PageCase {
    std::string html;
    std::string text;
    std::string title;
};

// The empty content type means UTF-8, so the cases can hold umlauts as they are.
ArticleText whole_page(std::string_view html) { return extract_article_text(html, {}, ArticleTextMode::whole_page); }

TEST(WholePageText, SkipsNavigationAndTechnicalElements) {
    // Skipping works by depth. In the first case nav makes it 1, form 2 and the form's end 1
    // again, so "noch Menü" is still skipped until the nav ends. End tags at depth 0 must not
    // count below it, or the later nav would not hide "B". A script's content is raw up to its own
    // end tag, so the "</nav>" in its string closes nothing. Tags separate words, even inside one.
    const PageCase cases[] = {
        {"<p>Vor</p><nav>Menü<form>Suche</form>noch Menü</nav><p>Nach</p>", "Vor Nach", ""},
        // Any skipped element's end tag closes one level, whichever was opened.
        {"<nav>Menü</footer><p>Artikel</p>", "Artikel", ""},
        {"</nav></script></aside><p>A</p><nav>B</nav><p>C</p>", "A C", ""},
        {"<p>Anfang</p><aside>Werbung<p>alles Weitere", "Anfang", ""},
        {"<svg/><p>Text nach dem Symbol</p>", "Text nach dem Symbol", ""},
        {"<svg viewBox='0 0 1 1'><path d='M0'/></svg>Text", "Text", ""},
        {"<nav><script>var s = '</nav>';</script>Menü</nav><p>Artikel</p>", "Artikel", ""},
        {"<NAV>Menü</NAV><Style>p{}</STYLE><NoScript>Bitte JS</NoScript><P>Artikel</P>", "Artikel", ""},
        {"<script>var a = 1;<p>nie geschlossen", "", ""},
        {"<p>Wa<b>tt</b>enmeer</p>", "Wa tt enmeer", ""},
        {"<p>Ebbe</p>\n\n<ul><li>Flut</li>\r\n<li>Sturm</li></ul>", "Ebbe Flut Sturm", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const ArticleText article = whole_page(c.html);
        EXPECT_EQ(article.text, c.text) << c.html;
        EXPECT_EQ(article.title, c.title) << c.html;
    }
}

TEST(WholePageText, CapturesTheTitleAlsoAsTheFirstWordsOfTheText) {
    // Capturing a title and skipping an element are separate states: text goes into the title only
    // while the capture is on and nothing is skipped. That is why "Symbol" inside the svg yields
    // no title. Several titles are joined with a blank.
    const PageCase cases[] = {
        {"<html><head><title>Fähre fällt aus</title></head><body><p>Heute keine Fahrt.</p></body></html>",
         "Fähre fällt aus Heute keine Fahrt.", "Fähre fällt aus"},
        {"<TITLE>Inselbote</TITLE><p>Text</p>", "Inselbote Text", "Inselbote"},
        {"<title>Teil eins</title><title>Teil zwei</title>", "Teil eins Teil zwei", "Teil eins Teil zwei"},
        {"<title> Sturm <b>auf</b>\nTessholm </title>", "Sturm auf Tessholm", "Sturm auf Tessholm"},
        {"<svg><title>Symbol</title></svg><p>Text</p>", "Text", ""},
        // The svg's title switches the capture on; never closed, it takes in the visible text.
        {"<svg><title>Symbol</svg><p>Sichtbarer Text</p>", "Sichtbarer Text", "Sichtbarer Text"},
    };
    for (const auto& c : cases) {
        const ArticleText article = whole_page(c.html);
        EXPECT_EQ(article.text, c.text) << c.html;
        EXPECT_EQ(article.title, c.title) << c.html;
    }
}

TEST(WholePageText, DecodesCharacterReferencesTwiceAndKeepsStrayMarkupAsText) {
    // "&amp;amp;" becomes "&amp;" and then "&". In the second case the "<" appears only after tags
    // were recognised, so it opens none. A "<" that starts no tag stands as a word of its own,
    // turning "3<5" into "3 < 5", while a tag broken off at the end is dropped.
    const PageCase cases[] = {
        {"<p>Fish &amp;amp; Chips</p>", "Fish & Chips", ""},
        {"<title>A &amp;lt; B</title>", "A < B", "A < B"},
        {"<p>3<5</p>", "3 < 5", ""},
        {"<p>a < b</p>", "a < b", ""},
        {"<p>Preis:&nbsp;5&nbsp;&euro;</p>", "Preis: 5 €", ""},
        // Text at the very end is kept, even after a trailing ampersand.
        {"<p>Watt</p>Salz & Pfeffer &", "Watt Salz & Pfeffer &", ""},
        {"<p>Watt</p>Ende &am", "Watt Ende &am", ""},
        {"<p>Text</p><div class=\"unfertig", "Text", ""},
    };
    for (const auto& c : cases) {
        const ArticleText article = whole_page(c.html);
        EXPECT_EQ(article.text, c.text) << c.html;
        EXPECT_EQ(article.title, c.title) << c.html;
    }
}

TEST(ExtractArticleText, DecodesWithTheCharsetOfTheContentType) {
    struct CharsetCase {
        std::string content_type;
        std::string bytes;
        std::string text;
    };
    // The literal is split because "e" is a hex digit: in one piece the escape would be read as
    // \xDFe.
    const std::string latin1 =
        "<p>Gr\xFC\xDF"
        "e aus \xD6hrsum</p>";
    // Read as UTF-8, the Latin-1 bytes FC and DF give one U+FFFD each. DF could start a two-byte
    // sequence, but the "e" after it does not continue one and is kept as a letter. A leading byte
    // order mark stays in the text as U+FEFF.
    const CharsetCase cases[] = {
        {"text/html; charset='ISO-8859-1'", latin1, "Grüße aus Öhrsum"},
        {"TEXT/HTML; CHARSET=\"latin1\"", latin1, "Grüße aus Öhrsum"},
        {"text/html;charset=iso-8859-1;format=x", latin1, "Grüße aus Öhrsum"},
        {"text/html; charset=; charset=ISO-8859-1", latin1, "Grüße aus Öhrsum"},
        {"text/html; charset=windows-1252", "\x80 \x84Moin\x93 \x96 Watt", "€ „Moin“ – Watt"},
        {"text/html; charset=CP1252", "\x80", "€"},
        {"text/html; charset=ISO-8859-15", "\xA4", "€"},
        // Unknown, empty or missing labels mean UTF-8, malformed bytes becoming U+FFFD.
        {"text/html; charset=x-none", latin1, "Gr\uFFFD\uFFFDe aus \uFFFDhrsum"},
        {"text/html; charset=\"\"", latin1, "Gr\uFFFD\uFFFDe aus \uFFFDhrsum"},
        {"text/html",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Grüße"},
        {"text/html; charset=UTF8", "\xEF\xBB\xBFText", "\uFEFFText"},
        // The title is no part of the text.
        {"", "\xEF\xBB\xBF<title>T</title>", "\uFEFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extract_article_text(c.bytes, c.content_type).text, c.text) << c.content_type;
    }
}

TEST(DecodeUtf8, ReplacesEveryMaximalInvalidSubsequenceByOneReplacementCharacter) {
    struct Utf8Case {
        std::string bytes;
        std::string decoded;
    };
    const std::string r = "\uFFFD";
    // In the second case F1 80 80 is a valid beginning cut off by E1, so three bytes give one
    // replacement; E1 80 and C2 give one each, and the stray 80 and BF bytes one apiece. E0 80 AF
    // gives three, because 80 may not follow E0 and so no valid beginning is longer than one byte.
    // The string with a zero byte needs its explicit length 3, or it would end after "a".
    const Utf8Case cases[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xF0\x9F\x8C\x8A",
         "Grüße \U0001F30A"},
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" + r + r + r + "b" + r + "c" + r + r + "d"},
        {"\xC0\xAF|\xC1\xBF", r + r + "|" + r + r},                  // overlong two-byte forms
        {"\xE0\x80\xAF|\xE0\x9F\xBF", r + r + r + "|" + r + r + r},  // overlong three-byte forms
        {"\xED\xA0\x80|\xED\xBF\xBF", r + r + r + "|" + r + r + r},  // surrogates
        {"\xF0\x80\x80\x80|\xF4\x90\x80\x80", r + r + r + r + "|" + r + r + r + r},
        {"\xF5\xFF\xFE", r + r + r},
        {"\xE2\x82"
         "A\xF0\x9F\x98"
         "B",
         r + "A" + r + "B"},                 // sequences broken off early
        {"Ende \xF0\x9F\x98", "Ende " + r},  // ... and at the end
        {"0123456789abcdefghij\x80", "0123456789abcdefghij" + r},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_utf8_replacing_malformed(c.bytes), c.decoded) << c.bytes;
}

TEST(ExtractArticleText, NeverFailsOnHostileInput) {
    constexpr std::size_t SIZE = 1 << 20;
    // The fixed seed yields the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(11);
    std::string garbage(SIZE, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    EXPECT_NO_THROW(extract_article_text(garbage));
    EXPECT_NO_THROW(extract_article_text(garbage, "text/html; charset=windows-1252"));
    EXPECT_NO_THROW(extract_article_text(garbage, "text/html; charset=Shift_JIS"));
    EXPECT_NO_THROW(extract_article_text(garbage, "text/html; charset=utf-16"));

    std::string nested;
    // Every odd round opens a nav that is never closed. The 104857 rounds leave 52428 of them
    // open, so the final "Text" lies inside skipped elements and nothing remains.
    for (std::size_t i = 0; i < SIZE / 10; ++i) nested += i % 2 ? "<div><nav>" : "<span><b>";
    nested += "Text";
    EXPECT_EQ(extract_article_text(nested).text, "");

    const std::string storm(SIZE, '<');
    const std::string text = extract_article_text(storm).text;
    // Each "<" becomes a word of its own: SIZE signs with SIZE - 1 blanks between them.
    EXPECT_EQ(text.size(), 2 * SIZE - 1);
    EXPECT_EQ(text.substr(0, 5), "< < <");
}

TEST(StripMarkup, LeavesTheCleanedTextOfAFeedSummary) {
    // Only the text is compared here, so the title column stays empty even for the page that has a
    // title, whose words do appear in the result.
    const PageCase cases[] = {
        {"<p>Die F&auml;hre f&auml;hrt <b>wieder</b>.</p>", "Die Fähre fährt wieder .", ""},
        {"Keine Auszeichnung, nur Text", "Keine Auszeichnung, nur Text", ""},
        {"<title>Kopf</title>Rumpf", "Kopf Rumpf", ""},
        {"<script>x()</script><nav>Menü</nav>", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_markup(c.html), c.text) << c.html;

    // A news search description after the feed's own cleaning: an anchor around
    // the headline, two no-break spaces and a font element around the publisher.
    const std::string description =
        "<a href=\"https://news.google.com/rss/articles/CBMiTmh0dHBzOi8vd3d3?oc=5&amp;hl=de\" target=\"_blank\">"
        "Fähre nach Tessholm fällt wegen Sturm aus</a>&nbsp;&nbsp;<font color=\"#6f6f6f\">Inselbote</font>";
    EXPECT_EQ(strip_markup(clean_text(description)), "Fähre nach Tessholm fällt wegen Sturm aus Inselbote");
}

TEST(IsUsefulArticleText, NeedsTwoHundredFortyCharactersAfterCleaning) {
    // n characters, umlauts and blanks among them, wrapped in white space
    // that the cleaning removes or folds.
    auto text_of = [](std::size_t n) {
        std::string text = " \n\t";
        // Each round adds one character after cleaning: a folded blank, an "ä" of two bytes or a
        // decoded "&". For n = 239 that is 334 bytes, so counting bytes would wrongly pass the
        // limit. An n ending in 6 would end on a blank that is trimmed away and come out one
        // short.
        for (std::size_t i = 0; i < n; ++i) text += i % 10 == 5 ? "  \n" : (i % 2 ? "ä" : "&amp;");
        return text + "\r\n ";
    };
    EXPECT_FALSE(is_useful_article_text(text_of(239)));
    EXPECT_TRUE(is_useful_article_text(text_of(240)));
    EXPECT_TRUE(is_useful_article_text(text_of(2400)));
    EXPECT_FALSE(is_useful_article_text(""));
    EXPECT_FALSE(is_useful_article_text(std::string(1000, ' ')));
}

TEST(FetchArticle, ReadsThePageAsUtf8AndReportsTheAddressAfterRedirects) {
    LoopbackHttpServer server;
    const std::string page =
        "<html><head><title>Gr\xFC\xDF"
        "e von der Insel</title></head>"
        "<body><nav>Start</nav><p>Die Fähre fährt wieder.</p></body></html>";
    // The page declares ISO-8859-1 and its title is in it, yet pages are read as UTF-8.
    server.route("/artikel/123", HttpResponse::ok(page, "text/html; charset=ISO-8859-1"));
    server.route("/kurz", HttpResponse::redirect(301, "/artikel/123"));

    const ArticlePage article = fetch_article(server.url("/kurz"));

    EXPECT_EQ(article.title, "Gr\uFFFD\uFFFDe von der Insel");
    // As ISO-8859-1 the two bytes of each "ä" would have become two characters.
    EXPECT_EQ(article.text, "Die Fähre fährt wieder.");
    EXPECT_EQ(article.final_url, server.url("/artikel/123"));

    EXPECT_THROW(fetch_article(server.url("/fehlt")), FetchError);
}

TEST(FetchArticle, ReadsPagesUpTo16MiB) {
    LoopbackHttpServer server;
    // One byte over the limit is the smallest body that must be refused.
    HttpResponse endless_page = HttpResponse::ok(std::string(MAX_PAGE_BODY_BYTES + 1, 'x'));
    // A chunked answer states no total length in advance, so the limit can only be noticed while
    // reading.
    endless_page.chunked = true;
    endless_page.chunk_size = 256 * 1024;
    server.route("/riesig", endless_page);
    try {
        fetch_article(server.url("/riesig"));
        // Reached only if the oversized page was accepted; without it the test would pass
        // silently.
        ADD_FAILURE() << "no failure";
    } catch (const FetchError& error) {
        EXPECT_STREQ(error.what(), "Antwort zu groß (mehr als 16 MiB); nicht weiter gelesen");
    }
}

}  // namespace
}  // namespace tessholm
