// parse_feed over a large Google News style RSS feed: 10,000 items, about 5 MB,
// each with title, link, guid, pubDate, an escaped HTML description and a source.
#include "bench_data.h"
#include "tessholm/intake/feed_parser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Works in one pass over the input, so the "&" of a reference it has just written is not escaped
// again. Quotes stay as they are, which suits element text but not attribute values. The bytes of
// umlauts pass through unchanged.
std::string xml_escaped(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            default: escaped.push_back(c);
        }
    }
    return escaped;
}

// The text up to the last blank within `bytes`.
std::string first_words(const std::string& text, std::size_t bytes) {
    // rfind also accepts a blank at index `bytes` itself, so the result has at most `bytes` bytes.
    // "Die Gemeinde Tessholm hat am Dienstagabend" cut at 40 ends after "am", 28 bytes long.
    // Cutting at a blank also never splits an umlaut.
    return text.size() <= bytes ? text : text.substr(0, text.rfind(' ', bytes));
}

std::string google_news_feed(std::size_t item_count) {
    std::string feed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\"><channel>\n"
        "<title>\"Tessholm\" - Google News</title><link>https://news.google.com/search?q=Tessholm</link>\n"
        "<language>de</language><description>Google News</description>\n";
    for (std::size_t i = 0; i < item_count; ++i) {
        const std::string id = std::to_string(100000 + i);
        const std::string title = xml_escaped(tessholm::bench::realistic_title(i));
        // Written with "&amp;" already in place, because the link goes into the XML without
        // passing through xml_escaped.
        const std::string link = "https://news.google.com/rss/articles/CBMiTmh0dHBz" + id + "?oc=5&amp;hl=de";
        const std::string prose =
            xml_escaped(first_words(tessholm::bench::realistic_prose(200, static_cast<unsigned>(i)), 40));
        feed += "<item><title>" + title + " - Inselbote</title><link>" + link + "</link>";
        feed += "<guid isPermaLink=\"false\">CBMiTmh0dHBz" + id + "</guid>";
        feed += "<pubDate>Mon, 06 Jan 2025 " + std::to_string(10 + i % 10) + ":30:00 GMT</pubDate>";
        // Escaped HTML inside XML: decoding the XML once yields the anchor and font tags, with
        // "&nbsp;" still left as a reference for a second decoding.
        feed += "<description>&lt;a href=\"" + link + "\" target=\"_blank\"&gt;" + title +
                "&lt;/a&gt;&amp;nbsp;&amp;nbsp;&lt;font color=\"#6f6f6f\"&gt;Inselbote&lt;/font&gt; " + prose +
                "</description>";
        feed += "<source url=\"https://www.inselbote.de\">Inselbote</source></item>\n";
    }
    feed += "</channel></rss>\n";
    return feed;
}

void BM_ParseFeed(benchmark::State& state) {
    // Built before the timed loop, so only parsing, and freeing the items, is measured.
    const std::string feed = google_news_feed(static_cast<std::size_t>(state.range(0)));
    state.counters["feed_bytes"] = static_cast<double>(feed.size());
    for (auto _ : state) {
        auto items = tessholm::parse_feed(feed, "https://news.google.com/rss/search?q=Tessholm");
        benchmark::DoNotOptimize(items.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * feed.size()));
}
BENCHMARK(BM_ParseFeed)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
