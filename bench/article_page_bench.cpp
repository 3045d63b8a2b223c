// extract_article_text over a realistic news page of about 2 MB: head with
// title, style and scripts, navigation, an article of paragraphs with inline
// markup and character references, an aside and a footer.
#include "bench_data.h"
#include "tessholm/intake/article_page.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Eight short linked entries with hardly any prose: text that surrounds an article without
// belonging to it.
std::string navigation() {
    std::string nav = "<nav class=\"hauptmenue\"><ul>\n";
    for (const char* item : {"Startseite", "Insel", "Hafen", "Wetter", "Verkehr", "Kultur", "Sport", "Anzeigen"}) {
        nav += "  <li><a href=\"/rubrik/" + std::string(item) + "\" title=\"" + item + "\">" + item + "</a></li>\n";
    }
    return nav + "</ul></nav>\n";
}

// The script contains a bare '<' and "&&", which are plain text inside a script element, so a
// reader has to look for the closing tag instead of parsing them as markup. The index makes the
// blocks of one page differ.
std::string script_block(std::size_t index) {
    return "<script type=\"text/javascript\">\n(function(){var w=window,d=document;w.dataLayer=w.dataLayer||[];"
           "if(d.cookie.indexOf('consent')<0&&" +
           std::to_string(index) +
           ">0){w.dataLayer.push({'event':'page',"
           "'id':" +
           std::to_string(index) + "});}var s=d.createElement('script');s.src='/js/app.js?v=" + std::to_string(index) +
           "';d.head.appendChild(s);})();\n</script>\n";
}

// Paragraphs of prose with bold and linked words and an occasional reference.
std::string article_body(std::size_t bytes) {
    // The byte count is asked of the prose alone; tags, links and references come on top, so the
    // returned article is larger than the prose.
    const std::string prose = tessholm::bench::realistic_prose(bytes);
    std::string body = "<article><h1>Fähre nach Tessholm fällt wegen Sturm aus</h1>\n<p>";
    std::size_t words = 0;
    for (std::size_t pos = 0; pos < prose.size(); ++pos) {
        const char c = prose[pos];
        if (c == '\n') {
            // Two newlines end a paragraph, and the extra step skips the second one so that it is
            // not examined again.
            if (pos + 1 < prose.size() && prose[pos + 1] == '\n') {
                body += "</p>\n<p class=\"absatz\">";
                ++pos;
            }
            continue;
        }
        if (c == ' ') {
            ++words;
            // Words are counted by their spaces, and an insertion goes in before the space that
            // triggered it. The periods 40, 29 and 53 share no common factor, so insertions seldom
            // coincide: the dash and the bold word first meet at word 1160.
            if (words % 40 == 0) body += " &ndash;";
            if (words % 29 == 0) body += " <strong>Tessholm</strong>";
            if (words % 53 == 0)
                body += " <a href=\"https://www.inselbote.de/thema/hafen?seite=2&amp;ref=artikel\">Hafen</a>";
        }
        body.push_back(c);
    }
    return body + "</p>\n</article>\n";
}

// Builds whole sections until the page has reached the wanted size, then adds the footer. The size
// is tested only between sections, so the page comes out somewhat larger than asked and is never
// cut inside an element.
std::string realistic_page(std::size_t bytes) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">\n"
        "<title>Fähre nach Tessholm fällt wegen Sturm aus | Inselbote</title>\n"
        "<style>body{font-family:Georgia,serif}nav a{color:#036}.absatz>p{margin:0 0 1em}</style>\n" +
        script_block(0) + "</head><body>\n" + navigation() +
        "<form action=\"/suche\"><input name=\"q\" placeholder=\"Suche\"><button>Los</button></form>\n"
        "<svg width=\"24\" height=\"24\"><title>Logo</title><path d=\"M0 0h24v24H0z\"/></svg>\n";
    std::size_t section = 0;
    while (page.size() < bytes) {
        page += "<!-- Abschnitt " + std::to_string(section) + " -->\n";
        page += article_body(24 * 1024);
        // The head already used index 0, so the count rises before use: the section whose comment
        // says 0 ends with script 1. The navigation below therefore comes back after the 8th, 16th
        // and 24th section.
        page += script_block(++section);
        page += "<aside><h2>Mehr zum Thema</h2><ul><li><a href=\"/a\">Deichbau</a></li></ul></aside>\n";
        if (section % 8 == 0) page += navigation();
    }
    return page +
           "<footer>&copy; 2026 Inselbote &middot; <a href=\"/impressum\">Impressum</a></footer>\n</body></html>\n";
}

// The article alone (the default) and, for comparison, the whole page's text.
void BM_ExtractArticleText(benchmark::State& state) {
    // The page is built ahead of the loop, so its construction is not timed.
    const std::string page = realistic_page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(tessholm::extract_article_text(page));
    // The rate is computed from the page's real size, since realistic_page overshoots the
    // requested one.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
// Sizes of 2 MiB and 16 MiB show whether the time grows in step with the page: eight times the
// input should take about eight times as long.
BENCHMARK(BM_ExtractArticleText)->Arg(2 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

// Uses pages built the same way and at the same sizes as BM_ExtractArticleText, so the two results
// can be set side by side.
void BM_ExtractWholePageText(benchmark::State& state) {
    const std::string page = realistic_page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tessholm::extract_article_text(page, {}, tessholm::ArticleTextMode::whole_page));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ExtractWholePageText)->Arg(2 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

// 16 MiB built to cost the article search the most: nesting deeper than the
// tree goes, then list items and cells that each look for their predecessor
// through the whole depth, then paragraphs beyond the tree's size.
void BM_ExtractArticleTextFromHostilePage(benchmark::State& state) {
    // The limits below are totals for the page, so the parts take 4, 6 and 6 MiB. The first string
    // is 32 bytes long and closes nothing: 4 MiB of it make 131,072 repetitions, or 262,144
    // elements opened one inside the other.
    std::string page;
    while (page.size() < (4u << 20)) page += "<div class=\"content menu\"><span>";
    while (page.size() < (10u << 20)) page += "<li>x<td>y";
    while (page.size() < (16u << 20)) page += "<p>Ein Satz, noch einer.</p>";
    for (auto _ : state) benchmark::DoNotOptimize(tessholm::extract_article_text(page));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
// Takes no size argument; at about 16 MiB it compares with the larger run of
// BM_ExtractArticleText.
BENCHMARK(BM_ExtractArticleTextFromHostilePage)->Unit(benchmark::kMillisecond);

// Times strip_markup on one short feed summary: a link with a long address, two no-break spaces
// and a font element. With so small an input the time per call is what counts, so no byte rate is
// set.
void BM_StripMarkup(benchmark::State& state) {
    const std::string summary =
        "<a href=\"https://news.google.com/rss/articles/CBMiTmh0dHBzOi8vd3d3?oc=5\" target=\"_blank\">"
        "Fähre nach Tessholm fällt wegen Sturm aus</a>\u00a0\u00a0<font color=\"#6f6f6f\">Inselbote</font>";
    for (auto _ : state) benchmark::DoNotOptimize(tessholm::strip_markup(summary));
}
BENCHMARK(BM_StripMarkup);

}  // namespace

// Supplies main, which runs the benchmarks registered above; --benchmark_filter=Hostile, for
// example, picks out a single one.
BENCHMARK_MAIN();
