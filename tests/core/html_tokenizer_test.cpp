// The lenient HTML tokenizer: which events it delivers for well-formed,
// malformed and hostile markup.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <tuple>
#include <vector>

// The tokenizer is internal to the core library; its tests reach it here.
#include "tessholm/text/html_tokenizer.h"

namespace tessholm {
namespace {

using Events = std::vector<std::string>;

// Writes every event as "<name>", "</name>" or the text chunk itself.
class EventRecorder : public HtmlEventHandler {
public:
    // Leaves the attributes out, so the expected lists stay short. AttributeRecorder covers them.
    void start_tag(std::string_view name, const HtmlAttributes&) override {
        events.push_back(std::string("<").append(name).append(">"));
    }
    void end_tag(std::string_view name) override { events.push_back(std::string("</").append(name).append(">")); }
    // Copies the chunk and does not join it to the one before, so the tests see where the
    // tokenizer divides the text.
    void text(std::string_view chunk) override { events.emplace_back(chunk); }
    Events events;
};

Events events_of(std::string_view html) {
    EventRecorder recorder;
    tokenize_html(html, recorder);
    return recorder.events;
}

struct TokenizerCase {
    std::string html;
    Events expected;
};

// Prints the markup of the failing case, since all cases share this one line.
void expect_events(const std::vector<TokenizerCase>& cases) {
    for (const auto& c : cases) EXPECT_EQ(events_of(c.html), c.expected) << c.html;
}

TEST(HtmlTokenizer, DeliversTagsInLowerCaseAndNeverBalancesThem) {
    // Tags come in the order of the source, even when they overlap or were never opened. A
    // greater-than sign inside quotes does not end the tag. In the case with /watt/ the last slash
    // belongs to the unquoted value, so the tag is not self-closing and no extra end tag is
    // delivered.
    expect_events({
        {"<p>Hallo</p>", {"<p>", "Hallo", "</p>"}},
        {"<DIV Class=Kopf>Ebbe</Div >", {"<div>", "Ebbe", "</div>"}},
        {"<h1\n  id='t'\tdata-x=\"1\">Flut</h1>", {"<h1>", "Flut", "</h1>"}},
        {"</nav>Rest<p>", {"</nav>", "Rest", "<p>"}},
        {"<b><i>x</b></i>", {"<b>", "<i>", "x", "</b>", "</i>"}},
        {"<a href=\"x>y\" title='1>2'>Link</a>", {"<a>", "Link", "</a>"}},
        {"<a href=/watt/>Link</a>", {"<a>", "Link", "</a>"}},
        {"<p/class=x>Text", {"<p>", "Text"}},
        {"</p class=\"a\">x", {"</p>", "x"}},
    });
}

TEST(HtmlTokenizer, SelfClosingStartTagsDeliverStartAndEnd) {
    // Applies to any element name, not just the empty ones of HTML: svg gets its end event too.
    expect_events({
        {"<br/>Zeile", {"<br>", "</br>", "Zeile"}},
        {"<svg width=\"10\" />Text", {"<svg>", "</svg>", "Text"}},
        {"<img src='a.png'/>", {"<img>", "</img>"}},
        // A self-closing script starts no raw text.
        {"<script/><p>x</p>", {"<script>", "</script>", "<p>", "x", "</p>"}},
    });
}

// Records the attribute asked for of every start tag ("-" when it has none).
class AttributeRecorder : public HtmlEventHandler {
public:
    explicit AttributeRecorder(std::string name) : name_(std::move(name)) {}
    void start_tag(std::string_view, const HtmlAttributes& attributes) override {
        // The dash keeps a missing attribute apart from an empty one: the input with hidden gives
        // an empty text, the one without it gives the dash.
        values.push_back(attributes.value(name_).value_or("-"));
    }
    void end_tag(std::string_view) override {}
    void text(std::string_view) override {}
    std::vector<std::string> values;

private:
    std::string name_;
};

TEST(HtmlTokenizer, ReadsAttributesWhenAsked) {
    // The first of two attributes with the same name wins. Names must match as a whole, so
    // data-class is not class. Blanks around the equals sign are allowed, and a slash at the end
    // of an unquoted value stays part of it, as in zwei/.
    const std::tuple<std::string, std::string, std::vector<std::string>> cases[] = {
        {"<div class=\"story main\" id=x>", "class", {"story main"}},
        {"<DIV CLASS='a>b'>", "class", {"a>b"}},
        {"<p id=eins class=zwei/>", "class", {"zwei/"}},
        {"<input hidden><input type=text>", "hidden", {"", "-"}},
        {"<a title=\"Fisch &amp; Chips\" title=zweiter>", "title", {"Fisch & Chips"}},
        {"<p/class=x>", "class", {"x"}},
        {"<p data-class=x>", "class", {"-"}},
        {"<b =x class = y >", "class", {"y"}},
    };
    for (const auto& [html, name, values] : cases) {
        AttributeRecorder recorder(name);
        tokenize_html(html, recorder);
        EXPECT_EQ(recorder.values, values) << html;
    }
}

TEST(HtmlTokenizer, ScriptAndStyleHoldRawTextUpToTheirOwnEndTag) {
    // Only the element's own end tag, in any letter case and with blanks at most before its end,
    // closes the raw text. A longer name such as scripts, or an end tag with something behind the
    // name, stays content. References are not decoded, and without an end tag the rest of the
    // input is delivered as text.
    expect_events({
        {"<script>if (a<b) x = '</nav>';</script>Text", {"<script>", "if (a<b) x = '</nav>';", "</script>", "Text"}},
        {"<style>p &amp; q {}</style>", {"<style>", "p &amp; q {}", "</style>"}},
        {"<SCRIPT>x</ScRiPt \n>y", {"<script>", "x", "</script>", "y"}},
        {"<script>a</scripts> b</script x> c</script>d", {"<script>", "a</scripts> b</script x> c", "</script>", "d"}},
        {"<style>a</script>b</style>", {"<style>", "a</script>b", "</style>"}},
        {"<script></script>", {"<script>", "</script>"}},
        {"<script type='text/javascript'>never closed <p>Text", {"<script>", "never closed <p>Text"}},
        {"<script>", {"<script>"}},
    });
}

TEST(HtmlTokenizer, CommentsDeclarationsAndMarkedSectionsDeliverNothing) {
    // Although nothing is delivered for this markup, it still divides the text: a and b on its two
    // sides stay two chunks. A comment may also close at once or end with an exclamation mark
    // after the dashes.
    expect_events({
        {"a<!-- <p>nicht</p> -->b", {"a", "b"}},
        {"a<!-->b<!--->c<!-- x --!>d", {"a", "b", "c", "d"}},
        {"<!DOCTYPE html><?xml version=\"1.0\"?>Text", {"Text"}},
        {"<![CDATA[ <p> ]]>Text", {"Text"}},
        {"<![if !IE]>Text<![endif]>", {"Text"}},
        {"a</>b</ c>d", {"a", "b", "d"}},
        {"<!>x<!foo bar>y", {"x", "y"}},
    });
}

TEST(HtmlTokenizer, ALessThanSignThatBeginsNoMarkupIsAChunkOfItsOwn) {
    // What follows the sign decides: only a beginning of markup makes it more than text. With two
    // signs in a row the first is text and the second may still open a tag.
    expect_events({
        {"3<5", {"3", "<", "5"}},
        {"a < b", {"a ", "<", " b"}},
        {"<<p>", {"<", "<p>"}},
        {"x<", {"x", "<"}},
        {"<=>", {"<", "=>"}},
    });
}

TEST(HtmlTokenizer, DecodesCharacterReferencesInTextChunks) {
    // References are decoded once, so a doubly escaped ampersand comes out escaped once. A known
    // name such as copy works without its semicolon, and an ampersand that begins no reference
    // stays as it is.
    expect_events({
        {"Fish &amp;amp; Chips", {"Fish &amp; Chips"}},
        {"&auml;rger &copy 2026 &#228;&#x41;&nbsp;", {"ärger © 2026 äA\u00a0"}},
        {"<p title='&amp;'>&lt;b&gt;</p>", {"<p>", "<b>", "</p>"}},
        {"Salz & Pfeffer &", {"Salz & Pfeffer &"}},
        // References never reach across markup.
        {"&am<b>p;", {"&am", "<b>", "p;"}},
    });
}

TEST(HtmlTokenizer, MarkupUnfinishedAtTheEndDeliversNothingButEarlierTextStays) {
    // Unlike raw text in an unclosed script, an unfinished tag, comment or declaration is dropped
    // at the end of the input. A lone ampersand there is ordinary text and must not be lost while
    // waiting for the rest of a reference.
    expect_events({
        {"Text <p", {"Text "}},
        {"Text <p class=\"a", {"Text "}},
        {"Text </p", {"Text "}},
        {"Text </", {"Text "}},
        {"Text <!-- kein Ende", {"Text "}},
        {"Text <!DOCTYPE", {"Text "}},
        {"Text <![CDATA[ x", {"Text "}},
        {"Text <?php", {"Text "}},
        {"Text mit &amp; am Ende &", {"Text mit & am Ende &"}},
        {"Kurz &", {"Kurz &"}},
    });
}

// Hostile input must finish in one linear pass; a quadratic scan would not
// finish within the test's time limit at these sizes.
TEST(HtmlTokenizer, SurvivesAMegabyteOfHostileInput) {
    constexpr std::size_t SIZE = 1 << 20;
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. The cast
    // keeps the low byte, so zero bytes and invalid UTF-8 occur as well.
    std::mt19937 random(7);
    std::string garbage(SIZE, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    // Divide the size by the length of the piece when calling it: seven characters repeated SIZE /
    // 7 = 149796 times give 1048572, just under the 1048576 of the garbage.
    auto repeat = [](std::string_view piece, std::size_t times) {
        std::string text;
        text.reserve(piece.size() * times);
        for (std::size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    // Many of these open markup again and again without finishing it, or nearly match the end tag
    // of a script. A tokenizer that searched to the end of the input from each beginning would
    // need quadratic time.
    const std::vector<std::string> inputs = {
        garbage,
        repeat("<a", SIZE / 2),
        repeat("<a b='", SIZE / 6),
        repeat("</", SIZE / 2),
        repeat("<!--", SIZE / 4),
        repeat("<![", SIZE / 3),
        repeat("<![if ]", SIZE / 7),
        "<script>" + repeat("</scrip", SIZE / 7),
        "<script>" + repeat("</script  ", SIZE / 10),
        repeat("&amp", SIZE / 4),
        repeat("&#", SIZE / 2),
        repeat("<div>", SIZE / 5),
    };
    // The events are not compared here; reaching the end of each input is the result.
    for (const auto& input : inputs) {
        EventRecorder recorder;
        tokenize_html(input, recorder);
        SUCCEED();
    }

    // Every "<" of a storm is its own chunk.
    EXPECT_EQ(events_of(repeat("<", 1000)), Events(1000, "<"));
}

}  // namespace
}  // namespace tessholm
