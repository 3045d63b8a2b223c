#include "tessholm/reports/reports.h"

#include "temp_folder.h"
#include "tessholm/files/file_error.h"
#include "tessholm/files/line_ends.h"
#include "tessholm/record_index.h"
#include "tessholm/reports/detail.h"

#include <gtest/gtest.h>

#include <regex>

using namespace tessholm;
using tessholm::test::read_file;
using tessholm::test::TempFolder;
using tessholm::test::write_file;
namespace fs = std::filesystem;

namespace {

ArticleRecord article(std::string id, std::string title, std::string final_url, std::string source,
                      std::string published, std::vector<std::string> categories) {
    ArticleRecord record;
    record.record_id = std::move(id);
    record.title = std::move(title);
    record.url = final_url;
    record.final_url = std::move(final_url);
    record.source = std::move(source);
    record.published = std::move(published);
    record.fetched_at = record.published;
    record.categories = std::move(categories);
    return record;
}

// Two topics: a new one of two articles and a known, newer one of one article.
std::vector<ArticleRecord> island_news() {
    ArticleRecord ferry = article("faehre-1", "Fähre nach Utersand fällt wegen Orkan aus - Inselbote",
                                  "https://inselbote.example/faehre?tag=1&seite=2", "Inselbote",
                                  "2025-03-01T08:00:00+00:00", {"Verkehr", "Wetter und Unwetter"});
    ferry.summary = "RSS-Vorschau, kein zugänglicher Originaltext: Fähre fällt aus.";
    ArticleRecord storm =
        article("faehre-2", "Orkan: Fähre nach Utersand fällt aus", "https://kuestenradio.example/orkan", "Küstenradio",
                "2025-03-01T07:00:00+00:00", {"Verkehr"});
    ArticleRecord art = article("kunst", "Kunstausstellung im Leuchtturm eröffnet",
                                "https://tessholmer-blatt.example/kunst", "", "2025-03-02T10:00:00+00:00", {"Kultur"});
    art.content_available = true;
    art.summary = "Im alten Leuchtturm von Tessholm sind ab Samstag Bilder von Inselmalern zu sehen.";
    return {ferry, storm, art};
}

// The moment of writing, replaced by a fixed text after checking its form.
std::string without_timestamp(std::string text, const std::string& before) {
    const std::regex stamp(std::regex_replace(before, std::regex(R"([.*+?^${}()|\[\]\\])"), R"(\$&)") +
                           R"(\d{2}\.\d{2}\.\d{4} \d{2}:\d{2})");
    std::smatch match;
    EXPECT_TRUE(std::regex_search(text, match, stamp)) << before;
    if (!match.empty())
        text.replace(static_cast<std::size_t>(match.position(0)), match.length(0), before + "TT.MM.JJJJ hh:mm");
    return text;
}

std::string html_of(const fs::path& root) {
    return without_timestamp(read_file(root / "report.html"), "Manueller Google-News-Bericht · ");
}

std::string text_of(const fs::path& root) { return without_timestamp(read_file(root / "report.txt"), "Erstellt: "); }

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++count;
    return count;
}

const std::string PAGE_HEAD =
    "<!doctype html>\n"
    "<html lang=\"de\">\n"
    "  <head>\n"
    "    <meta charset=\"utf-8\">\n"
    "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "    <title>Tidenbrief</title>\n"
    "    <style>\n"
    "      :root { color-scheme: light; --ink: #17324d; --muted: #5d7184; --line: #d8e3eb; --accent: #087e8b; --paper: "
    "#f5f9fb; }\n"
    "      body { margin: 0; background: var(--paper); color: var(--ink); font: 16px/1.5 system-ui, sans-serif; }\n"
    "      main { max-width: 980px; margin: 0 auto; padding: 28px 18px 48px; }\n"
    "      header { display: flex; gap: 16px; align-items: center; margin-bottom: 24px; }\n"
    "      header img { width: 62px; height: 62px; }\n"
    "      h1 { margin: 0; font-size: 30px; }\n"
    "      h2 { margin: 8px 0; font-size: 21px; }\n"
    "      h3 { margin-bottom: 4px; }\n"
    "      a { color: #075d67; }\n"
    "      .card { background: white; border: 1px solid var(--line); border-left: 5px solid var(--accent); "
    "border-radius: 10px; padding: 16px 18px; margin: 14px 0; box-shadow: 0 2px 8px #1232; }\n"
    "      .meta, .small { color: var(--muted); font-size: 13px; }\n"
    "      .tags { color: var(--accent); font-weight: 600; }\n"
    "      .source-links { border-top: 1px solid var(--line); padding-top: 8px; font-size: 14px; }\n"
    "      .error { color: #a63b32; }\n"
    "      .errors { background: #fff2ed; border: 1px solid #f1c7b9; padding: 10px 18px; border-radius: 8px; }\n"
    "      .appendix { border-top: 3px solid var(--accent); margin-top: 34px; padding-top: 12px; }\n"
    "    </style>\n"
    "  </head>\n"
    "  <body>\n"
    "    <main>\n"
    "      <header>\n"
    "        <img src=\"assets/tessholm_alert_logo.svg\" alt=\"Logo\">\n"
    "        <div><h1>Tidenbrief</h1><div>Manueller Google-News-Bericht · TT.MM.JJJJ hh:mm</div></div>\n"
    "      </header>\n"
    "      <p>Ähnliche Beiträge sind zu Themen zusammengefasst. Neue Themen stehen zuerst; bereits bekannte Themen "
    "folgen danach. Die Bewertung ist eine automatische Relevanzheuristik und keine redaktionelle Faktenprüfung.</p>\n";

const std::string PAGE_END =
    "    </main>\n"
    "  </body>\n"
    "</html>\n";

}  // namespace

TEST(Reports, SmallReportByteForByte) {
    TempFolder root;
    const auto path = write_html_report(root.path(), island_news(),
                                        {"https://feeds.example/rss?q=a&b: HTTP-Status 404 (Not Found)"}, {"faehre-1"});
    EXPECT_EQ(path, root / "report.html");

    const std::string expected_html = to_platform_line_ends(
        PAGE_HEAD +
        "      <section class=\"errors\"><strong>Feed-Fehler</strong><ul><li>https://feeds.example/rss?q=a&amp;b: "
        "HTTP-Status 404 (Not Found)</li></ul></section>\n"
        "      \n"
        "      <article class=\"card\">\n"
        "        <div class=\"meta\">NEUES THEMA · 1 neue Beiträge · jüngster Beitrag: 2025-03-01T08:00:00+00:00 · 2 "
        "Beiträge</div>\n"
        "        <h2>Fähre nach Utersand fällt wegen Orkan aus</h2>\n"
        "        <p class=\"tags\">Verkehr · Wetter und Unwetter</p>\n"
        "        <p>Das Thema &quot;Fähre nach Utersand fällt wegen Orkan aus&quot; wird in 2 Beiträgen aufgegriffen. "
        "Die verfügbaren Vorschauen nennen: Fähre nach Utersand fällt wegen Orkan aus - Inselbote; Orkan: Fähre nach "
        "Utersand fällt aus. Für eine belastbare Detailbewertung müssen die Originaltexte geöffnet werden.</p>\n"
        "        <p class=\"source-links\"><strong>Links zur Mitteilung:</strong> <a "
        "href=\"https://inselbote.example/faehre?tag=1&amp;seite=2\">[1] Inselbote</a> · <a "
        "href=\"https://kuestenradio.example/orkan\">[2] Küstenradio</a></p>\n"
        "      </article>\n"
        "    \n"
        "\n"
        "      <article class=\"card\">\n"
        "        <div class=\"meta\">BEREITS BEKANNT · jüngster Beitrag: 2025-03-02T10:00:00+00:00 · 1 Beiträge</div>\n"
        "        <h2>Kunstausstellung im Leuchtturm eröffnet</h2>\n"
        "        <p class=\"tags\">Kultur</p>\n"
        "        <p>Kunstausstellung im Leuchtturm eröffnet. Im alten Leuchtturm von Tessholm sind ab Samstag Bilder "
        "von Inselmalern zu sehen.</p>\n"
        "        <p class=\"source-links\"><strong>Links zur Mitteilung:</strong> <a "
        "href=\"https://tessholmer-blatt.example/kunst\">[1] Quelle</a></p>\n"
        "      </article>\n"
        "    \n"
        "      <section class=\"appendix\"><h2>Anhang: Links zu den Beiträgen</h2><h3>Fähre nach Utersand fällt wegen "
        "Orkan aus</h3><ol><li><a href=\"https://inselbote.example/faehre?tag=1&amp;seite=2\">Fähre nach Utersand "
        "fällt wegen Orkan aus - Inselbote</a></li><li><a href=\"https://kuestenradio.example/orkan\">Orkan: Fähre "
        "nach Utersand fällt aus</a></li></ol>\n"
        "<h3>Kunstausstellung im Leuchtturm eröffnet</h3><ol><li><a "
        "href=\"https://tessholmer-blatt.example/kunst\">Kunstausstellung im Leuchtturm "
        "eröffnet</a></li></ol></section>\n" +
        PAGE_END);
    EXPECT_EQ(html_of(root.path()), expected_html);

    const std::string expected_text = to_platform_line_ends(
        "Tidenbrief\n"
        "===============\n"
        "Erstellt: TT.MM.JJJJ hh:mm\n"
        "Neue Themen stehen zuerst; danach folgen bereits bekannte Themen.\n"
        "\n"
        "Feed-Fehler:\n"
        "- https://feeds.example/rss?q=a&b: HTTP-Status 404 (Not Found)\n"
        "\n"
        "Themenübersicht\n"
        "----------------\n"
        "1. [NEU] Fähre nach Utersand fällt wegen Orkan aus\n"
        "   Jüngster Beitrag: 2025-03-01T08:00:00+00:00\n"
        "   Beiträge: 2; neue Beiträge: 1\n"
        "   Themen: Verkehr, Wetter und Unwetter\n"
        "   Das Thema \"Fähre nach Utersand fällt wegen Orkan aus\" wird in 2 Beiträgen aufgegriffen. Die verfügbaren "
        "Vorschauen nennen: Fähre nach Utersand fällt wegen Orkan aus - Inselbote; Orkan: Fähre nach Utersand fällt "
        "aus. Für eine belastbare Detailbewertung müssen die Originaltexte geöffnet werden.\n"
        "   Links zur Mitteilung: [1] https://inselbote.example/faehre?tag=1&seite=2 | [2] "
        "https://kuestenradio.example/orkan\n"
        "\n"
        "2. [BEREITS BEKANNT] Kunstausstellung im Leuchtturm eröffnet\n"
        "   Jüngster Beitrag: 2025-03-02T10:00:00+00:00\n"
        "   Beiträge: 1; neue Beiträge: 0\n"
        "   Themen: Kultur\n"
        "   Kunstausstellung im Leuchtturm eröffnet. Im alten Leuchtturm von Tessholm sind ab Samstag Bilder von "
        "Inselmalern zu sehen.\n"
        "   Links zur Mitteilung: [1] https://tessholmer-blatt.example/kunst\n"
        "\n"
        "Anhang: Links\n"
        "--------------\n"
        "Thema 1: Fähre nach Utersand fällt wegen Orkan aus\n"
        "- https://inselbote.example/faehre?tag=1&seite=2\n"
        "- https://kuestenradio.example/orkan\n"
        "\n"
        "Thema 2: Kunstausstellung im Leuchtturm eröffnet\n"
        "- https://tessholmer-blatt.example/kunst\n");
    EXPECT_EQ(text_of(root.path()), expected_text);

    // The text report on its own writes the same; without feed errors it has
    // no lines for them.
    fs::remove(root / "report.txt");
    EXPECT_EQ(write_text_report(root.path(), island_news(), {"faehre-1"},
                                {"https://feeds.example/rss?q=a&b: HTTP-Status 404 (Not Found)"}),
              root / "report.txt");
    EXPECT_EQ(text_of(root.path()), expected_text);
    write_text_report(root.path(), island_news(), {"faehre-1"});
    const std::string error_lines =
        to_platform_line_ends("\nFeed-Fehler:\n- https://feeds.example/rss?q=a&b: HTTP-Status 404 (Not Found)\n");
    std::string without_errors = expected_text;
    without_errors.erase(without_errors.find(error_lines), error_lines.size());
    EXPECT_EQ(text_of(root.path()), without_errors);
}

TEST(Reports, EmptyStates) {
    TempFolder root;
    write_html_report(root.path(), {});
    EXPECT_EQ(html_of(root.path()),
              to_platform_line_ends(PAGE_HEAD +
                                    "      \n"
                                    "      <p>Noch keine Treffer. Der Standardfeed ist bereits vorkonfiguriert.</p>\n"
                                    "      <section class=\"appendix\"><h2>Anhang: Links zu den Beiträgen</h2><p>Noch "
                                    "keine Links.</p></section>\n" +
                                    PAGE_END));
    EXPECT_EQ(text_of(root.path()),
              to_platform_line_ends("Tidenbrief\n"
                                    "===============\n"
                                    "Erstellt: TT.MM.JJJJ hh:mm\n"
                                    "Neue Themen stehen zuerst; danach folgen bereits bekannte Themen.\n"
                                    "\n"
                                    "Themenübersicht\n"
                                    "----------------\n"
                                    "Anhang: Links\n"
                                    "--------------"));

    write_html_report(root.path(), {}, {"eins: kaputt", "zwei: auch kaputt"});
    EXPECT_NE(
        read_file(root / "report.html").find("<ul><li>eins: kaputt</li><li>zwei: auch kaputt</li></ul></section>"),
        std::string::npos);
    const std::string text_with_errors = to_platform_line_ends(
        "Tidenbrief\n"
        "===============\n"
        "Erstellt: TT.MM.JJJJ hh:mm\n"
        "Neue Themen stehen zuerst; danach folgen bereits bekannte Themen.\n"
        "\n"
        "Feed-Fehler:\n"
        "- eins: kaputt\n"
        "- zwei: auch kaputt\n"
        "\n"
        "Themenübersicht\n"
        "----------------\n"
        "Anhang: Links\n"
        "--------------");
    EXPECT_EQ(text_of(root.path()), text_with_errors);
}

TEST(Reports, FeedTextsAreEscapedInThePageAndWrittenUnchangedInTheText) {
    TempFolder root;
    ArticleRecord record = article("x", "Sturm & \"Flut\" <heute> an Ebbe's Ende", "https://x.example/?a=<b>&c=\"d\"'e",
                                   "<Küsten & Radio>", "2025-03-01T08:00:00+00:00", {"A&B"});
    record.content_available = true;
    record.summary = "Sturm <b>und</b> Flut & Ebbe mit \"Wellen\" bis zu zwei Metern Höhe an Ebbe's Ende.";
    write_html_report(root.path(), {record}, {"<feed> & 'fehler'"});

    const std::string html = read_file(root / "report.html");
    for (const char* escaped : {
             "<h2>Sturm &amp; &quot;Flut&quot; &lt;heute&gt; an Ebbe&#x27;s Ende</h2>",
             "<p class=\"tags\">A&amp;B</p>",
             "<p>Sturm &amp; &quot;Flut&quot; &lt;heute&gt; an Ebbe&#x27;s Ende. Sturm &lt;b&gt;und&lt;/b&gt; Flut "
             "&amp; Ebbe",
             "<a href=\"https://x.example/?a=&lt;b&gt;&amp;c=&quot;d&quot;&#x27;e\">[1] &lt;Küsten &amp; Radio&gt;</a>",
             "<li>&lt;feed&gt; &amp; &#x27;fehler&#x27;</li>",
         })
        EXPECT_NE(html.find(escaped), std::string::npos) << escaped;
    EXPECT_EQ(html.find("<heute>"), std::string::npos);
    EXPECT_EQ(html.find("<b>und"), std::string::npos);

    const std::string text = read_file(root / "report.txt");
    EXPECT_NE(text.find("Sturm & \"Flut\" <heute> an Ebbe's Ende"), std::string::npos);
    EXPECT_NE(text.find("Sturm <b>und</b> Flut & Ebbe"), std::string::npos);
    EXPECT_NE(text.find("- https://x.example/?a=<b>&c=\"d\"'e"), std::string::npos);
}

TEST(Reports, OnlyWebAddressesBecomeLinks) {
    TempFolder root;
    std::vector<ArticleRecord> records = {
        article("1", "Eins", "javascript:alert('x')", "Skript", "2025-03-06", {"A"}),
        article("2", "Zwei", "JavaScript:alert(1)", "Skript", "2025-03-05", {"A"}),
        article("3", "Drei", "data:text/html,<script>alert(1)</script>", "Daten", "2025-03-04", {"A"}),
        article("4", "Vier", "file:///C:/Windows/win.ini", "Datei", "2025-03-03", {"A"}),
        article("5", "Fünf", "", "Leer", "2025-03-02", {"A"}),
        article("6", "Sechs", "HTTPS://Inselbote.example/sechs", "Inselbote", "2025-03-01", {"A"}),
        article("7", "Sieben", "http://inselbote.example/sieben", "Inselbote", "2025-02-28", {"A"}),
    };
    write_html_report(root.path(), records);
    const std::string html = read_file(root / "report.html");

    // Only the two web addresses, each in its card and in the appendix.
    EXPECT_EQ(count_of(html, "href="), 4u);
    EXPECT_EQ(count_of(html, "<a href=\"HTTPS://Inselbote.example/sechs\">"), 2u);
    EXPECT_EQ(count_of(html, "<a href=\"http://inselbote.example/sieben\">"), 2u);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    for (const char* shown : {
             "<strong>Links zur Mitteilung:</strong> [1] Skript (javascript:alert(&#x27;x&#x27;))</p>",
             "<li>Eins (javascript:alert(&#x27;x&#x27;))</li>",
             "<li>Drei (data:text/html,&lt;script&gt;alert(1)&lt;/script&gt;)</li>",
             "<li>Vier (file:///C:/Windows/win.ini)</li>",
             "<strong>Links zur Mitteilung:</strong> [1] Leer</p>",
             "<li>Fünf</li>",
         })
        EXPECT_NE(html.find(shown), std::string::npos) << shown;
}

// Of several records with one id (a store edited by hand), the last counts.
TEST(RecordIndex, FindsTheLastRecordOfAnIdAndNoneForAnUnknownId) {
    const std::vector<ArticleRecord> records = {article("a", "Erster", "https://a.example/", "", "", {}),
                                                article("b", "Zweiter", "https://b.example/", "", "", {}),
                                                article("a", "Später", "https://a.example/neu", "", "", {})};
    const RecordIndex index(records);
    EXPECT_EQ(index.find("a"), &records[2]);
    EXPECT_EQ(index.find("b"), &records[1]);
    EXPECT_EQ(index.find("c"), nullptr);
}

TEST(Reports, IdsWithoutRecordLeaveGapsInTheNumbering) {
    TempFolder root;
    const std::vector<ArticleRecord> records = {article("a", "Erster", "https://a.example/", "Quelle A", "", {}),
                                                article("c", "Dritter", "https://c.example/", "", "", {})};
    TopicGroup gaps;
    gaps.label = "Mit Lücke";
    gaps.article_ids = {"a", "fehlt", "c"};
    TopicGroup none;
    none.label = "Ohne Artikel";
    none.article_ids = {"fehlt"};
    detail::ReportContent content;
    content.topics = {&gaps, &none};
    content.records = RecordIndex(records);
    detail::write_html_report_of(root.path(), content, {}, {});

    const std::string html = read_file(root / "report.html");
    EXPECT_NE(html.find("<strong>Links zur Mitteilung:</strong> <a href=\"https://a.example/\">[1] Quelle A</a> · "
                        "<a href=\"https://c.example/\">[3] Quelle</a></p>"),
              std::string::npos);
    EXPECT_NE(html.find("<strong>Links zur Mitteilung:</strong> Keine Quelle verfügbar</p>"), std::string::npos);
    EXPECT_NE(html.find("<div class=\"meta\">BEREITS BEKANNT · jüngster Beitrag: Datum unbekannt · 3 Beiträge</div>"),
              std::string::npos);
    EXPECT_NE(html.find("\n<h3>Ohne Artikel</h3><ol></ol></section>"), std::string::npos);

    const std::string text = read_file(root / "report.txt");
    for (const char* line : {
             "\n   Jüngster Beitrag: Datum unbekannt\n",
             "\n   Links zur Mitteilung: [1] https://a.example/ | [3] https://c.example/\n",
             "\n   Links zur Mitteilung: \n",
         })
        EXPECT_NE(text.find(to_platform_line_ends(line)), std::string::npos) << line;
    EXPECT_TRUE(text.ends_with(to_platform_line_ends(
        "\nThema 1: Mit Lücke\n- https://a.example/\n- https://c.example/\n\nThema 2: Ohne Artikel\n")));
}

TEST(Reports, LogoIsCopiedOnceAndNeverReplaced) {
    TempFolder root;
    TempFolder resources;
    const fs::path copy = root / "assets/tessholm_alert_logo.svg";

    // Without a packaged logo the page is written all the same.
    write_html_report(root.path(), {}, {}, {}, resources.path());
    EXPECT_TRUE(fs::exists(root / "report.html"));
    EXPECT_FALSE(fs::exists(copy));

    write_file(resources / "assets/tessholm_alert_logo.svg", "<svg>eins</svg>");
    write_html_report(root.path(), {}, {}, {}, resources.path());
    EXPECT_EQ(read_file(copy), "<svg>eins</svg>");

    write_file(resources / "assets/tessholm_alert_logo.svg", "<svg>zwei</svg>");
    write_html_report(root.path(), {}, {}, {}, resources.path());
    EXPECT_EQ(read_file(copy), "<svg>eins</svg>");

    // The program folder may be its own resource folder.
    write_html_report(root.path(), {}, {}, {}, root.path());
    EXPECT_EQ(read_file(copy), "<svg>eins</svg>");
}

TEST(Reports, FailedWritesThrowAndLeaveTheOtherFilesAlone) {
    TempFolder root;
    TempFolder resources;
    write_file(resources / "assets/tessholm_alert_logo.svg", "<svg/>");

    // The logo cannot be copied: no report is written.
    write_file(root / "assets", "kein Ordner");
    EXPECT_THROW(write_html_report(root.path(), {}, {}, {}, resources.path()), FileError);
    EXPECT_FALSE(fs::exists(root / "report.html"));
    EXPECT_FALSE(fs::exists(root / "report.txt"));
    fs::remove(root / "assets");

    // report.html cannot be written: report.txt stays as it was.
    write_file(root / "report.html/inhalt.txt", "x");
    write_file(root / "report.txt", "alt");
    try {
        write_html_report(root.path(), {}, {}, {}, resources.path());
        FAIL() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("report.html"), std::string::npos) << error.what();
    }
    EXPECT_EQ(read_file(root / "report.txt"), "alt");

    // report.txt cannot be written either.
    fs::remove(root / "report.txt");
    write_file(root / "report.txt/inhalt.txt", "x");
    EXPECT_THROW(write_text_report(root.path(), {}), FileError);
}
