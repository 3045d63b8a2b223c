// The HTML report: one self-contained German page with a card per topic, the
// feed errors at the top and an appendix of all links.
//
// Every text from a feed is escaped before it enters the page, and an address
// from a feed becomes a link only when it is an http or https address, so a
// feed can plant neither markup nor a script or local-file link in the page.
#include "tessholm/files/content_pieces.h"
#include "tessholm/files/file_error.h"
#include "tessholm/files/file_reading.h"
#include "tessholm/files/file_replacement.h"
#include "tessholm/files/path_text.h"
#include "tessholm/net/web_address.h"
#include "tessholm/parallel_work.h"
#include "tessholm/reports/detail.h"
#include "tessholm/reports/reports.h"

namespace tessholm {
namespace {

using detail::concat;

constexpr std::string_view SEPARATOR = " · ";

// & first, so that the entities made by the later replacements stay intact.
std::string escape(std::string_view text) {
    // The extra eighth is only a guess at the growth; a text with more special characters makes
    // the string grow as usual.
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 8);
    // Each character is looked at once and the entities go only to the output, so an inserted "&"
    // is not escaped again. Quotes are replaced as well because the result is also used inside the
    // href attribute.
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#x27;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// A link to the address, or, for any address but http and https, the text
// with the address written beside it and nothing to click.
std::string link_or_text(std::string_view address, std::string_view escaped_text) {
    // escaped_text goes in as it is and must already be escaped by the caller, while the address
    // is raw and escaped here. Escaping both in one place would show entities as text.
    if (judge_address(address, AddressUse::report_link) == AddressVerdict::web_address)
        return concat({"<a href=\"", escape(address), "\">", escaped_text, "</a>"});
    // Without an address the empty parentheses are left out.
    if (address.empty()) return std::string(escaped_text);
    return concat({escaped_text, " (", escape(address), ")"});
}

std::string meta_line(const TopicGroup& topic) {
    // A single new article is enough to mark the whole topic as new. With 2 new ones out of 5, the
    // line shows "NEUES THEMA", then "2 neue Beiträge", the newest date and "5 Beiträge".
    const bool is_new = topic.new_article_count != 0;
    return concat(
        {is_new ? "NEUES THEMA" : "BEREITS BEKANNT",
         is_new ? concat({SEPARATOR, std::to_string(topic.new_article_count), " neue Beiträge"}) : "",
         " · jüngster Beitrag: ", topic.newest_published.empty() ? "Datum unbekannt" : escape(topic.newest_published),
         SEPARATOR, std::to_string(topic.article_ids.size()), " Beiträge"});
}

// The separator stands only between parts: no parts give an empty text, one part gives itself.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

// Numbered by position in the topic; ids without a record leave a gap.
std::string source_links(const TopicGroup& topic, const RecordIndex& records) {
    std::vector<std::string> links;
    for (std::size_t i = 0; i < topic.article_ids.size(); ++i) {
        const ArticleRecord* found = records.find(topic.article_ids[i]);
        if (found == nullptr) continue;
        const ArticleRecord& record = *found;
        // The number comes from the position in article_ids, not from the links made so far: if
        // the second of three ids has no record, the links read [1] and [3].
        const std::string text =
            concat({"[", std::to_string(i + 1), "] ", record.source.empty() ? "Quelle" : escape(record.source)});
        // The source name was escaped while building the text, as link_or_text expects.
        links.push_back(link_or_text(record.final_url, text));
    }
    // Also covers a topic whose ids all lack a record, so the line on the card is never empty.
    return links.empty() ? "Keine Quelle verfügbar" : joined(links, SEPARATOR);
}

// Label, categories and summary are raw texts and are escaped here. meta_line and source_links
// return finished HTML and must not be escaped again, or their links would show up as text.
std::string _html_topic(const TopicGroup& topic, const RecordIndex& records) {
    return concat(
        {"\n"
         "      <article class=\"card\">\n"
         "        <div class=\"meta\">",
         meta_line(topic),
         "</div>\n"
         "        <h2>",
         escape(topic.label),
         "</h2>\n"
         "        <p class=\"tags\">",
         escape(joined(topic.categories, SEPARATOR)),
         "</p>\n"
         "        <p>",
         escape(topic.summary),
         "</p>\n"
         "        <p class=\"source-links\"><strong>Links zur Mitteilung:</strong> ",
         source_links(topic, records),
         "</p>\n"
         "      </article>\n"
         "    "});
}

std::string errors_section(const std::vector<std::string>& feed_errors) {
    // Without errors nothing is returned, so the page shows no empty error box.
    if (feed_errors.empty()) return {};
    std::string section = "<section class=\"errors\"><strong>Feed-Fehler</strong><ul>";
    for (const auto& error : feed_errors) section += concat({"<li>", escape(error), "</li>"});
    return section + "</ul></section>";
}

// The cards and the appendix are appended to the page as they are made: the
// page of a large store is never held whole.
void append_cards(PieceBuffer& text, const detail::ReportContent& content) {
    // Only a missing topic list brings this text; topics without any records still get their
    // cards.
    if (content.topics.empty()) {
        text += "<p>Noch keine Treffer. Der Standardfeed ist bereits vorkonfiguriert.</p>";
        return;
    }
    for (std::size_t i = 0; i < content.topics.size(); ++i) {
        if (i > 0) text += '\n';
        // One card is built as a string, appended and released before the next, so memory use
        // depends on the largest card and not on the number of topics.
        text += _html_topic(*content.topics[i], content.records);
    }
}

void append_appendix(PieceBuffer& text, const detail::ReportContent& content) {
    if (content.topics.empty()) {
        text += "<p>Noch keine Links.</p>";
        return;
    }
    for (std::size_t i = 0; i < content.topics.size(); ++i) {
        const TopicGroup& topic = *content.topics[i];
        if (i > 0) text += '\n';
        // The topics come in the same order as the cards, since both loops walk content.topics.
        text += concat({"<h3>", escape(topic.label), "</h3><ol>"});
        for (const auto& id : topic.article_ids) {
            const ArticleRecord* record = content.records.find(id);
            // A skipped id takes no number here, as the browser numbers the list items it gets:
            // with the second of three ids missing, the items are 1 and 2, while the card shows
            // [1] and [3].
            if (record == nullptr) continue;
            text += concat({"<li>", link_or_text(record->final_url, escape(record->title)), "</li>"});
        }
        text += "</ol>";
    }
}

// Writes the page from top to bottom through one PieceBuffer. The order of the appends is the
// order of the page, so a new section has to be placed where it should appear.
void write_page(const std::vector<std::string>& feed_errors, const detail::ReportContent& content,
                const ContentPiece& write_piece) {
    PieceBuffer html(write_piece);
    // Only the timestamp and the error section are inserted into this block; the rest is fixed
    // text. The style sheet is part of it, and the logo is the one file the page loads, by a path
    // relative to its own folder.
    html += concat({R"(<!doctype html>
<html lang="de">
  <head>
    <meta charset="utf-8">
    <meta name="viewport" content="width=device-width, initial-scale=1">
    <title>Tidenbrief</title>
    <style>
      :root { color-scheme: light; --ink: #17324d; --muted: #5d7184; --line: #d8e3eb; --accent: #087e8b; --paper: #f5f9fb; }
      body { margin: 0; background: var(--paper); color: var(--ink); font: 16px/1.5 system-ui, sans-serif; }
      main { max-width: 980px; margin: 0 auto; padding: 28px 18px 48px; }
      header { display: flex; gap: 16px; align-items: center; margin-bottom: 24px; }
      header img { width: 62px; height: 62px; }
      h1 { margin: 0; font-size: 30px; }
      h2 { margin: 8px 0; font-size: 21px; }
      h3 { margin-bottom: 4px; }
      a { color: #075d67; }
      .card { background: white; border: 1px solid var(--line); border-left: 5px solid var(--accent); border-radius: 10px; padding: 16px 18px; margin: 14px 0; box-shadow: 0 2px 8px #1232; }
      .meta, .small { color: var(--muted); font-size: 13px; }
      .tags { color: var(--accent); font-weight: 600; }
      .source-links { border-top: 1px solid var(--line); padding-top: 8px; font-size: 14px; }
      .error { color: #a63b32; }
      .errors { background: #fff2ed; border: 1px solid #f1c7b9; padding: 10px 18px; border-radius: 8px; }
      .appendix { border-top: 3px solid var(--accent); margin-top: 34px; padding-top: 12px; }
    </style>
  </head>
  <body>
    <main>
      <header>
        <img src="assets/tessholm_alert_logo.svg" alt="Logo">
        <div><h1>Tidenbrief</h1><div>Manueller Google-News-Bericht · )",
                    escape(detail::report_timestamp()), R"(</div></div>
      </header>
      <p>Ähnliche Beiträge sind zu Themen zusammengefasst. Neue Themen stehen zuerst; bereits bekannte Themen folgen danach. Die Bewertung ist eine automatische Relevanzheuristik und keine redaktionelle Faktenprüfung.</p>
      )",
                    errors_section(feed_errors), R"(
      )"});
    append_cards(html, content);
    // Opens the section that the last block closes, so append_appendix has to stay between the
    // two.
    html += R"(
      <section class="appendix"><h2>Anhang: Links zu den Beiträgen</h2>)";
    append_appendix(html, content);
    html += R"(</section>
    </main>
  </body>
</html>
)";
    // Has to follow the last append, as it ends the buffered output.
    html.finish();
}

ContentProducer page(const std::vector<std::string>& feed_errors, const detail::ReportContent& content) {
    // The lambda holds references, not copies: feed_errors and content must stay alive and
    // unchanged until the producer has run for the last time.
    return [&](const ContentPiece& write_piece) { write_page(feed_errors, content, write_piece); };
}

// The page refers to the logo beside it; the first report copies it from the
// packaged resources, and an existing copy is kept whatever it holds.
void ensure_logo_copy(const std::filesystem::path& root, const std::filesystem::path& resource_root) {
    // An empty resource_root means there are no packaged resources, and the report is made without
    // copying a logo.
    if (resource_root.empty()) return;
    const std::filesystem::path packaged = resource_root / REPORT_LOGO_PATH;
    // The page names the logo by a fixed relative path, so REPORT_LOGO_PATH and the img element
    // have to agree.
    const std::filesystem::path copy = root / REPORT_LOGO_PATH;
    std::error_code error;
    // With an error_code, exists returns false on failure instead of throwing. A packaged logo
    // that cannot be checked is therefore skipped without a message, while a copy that cannot be
    // checked is written again.
    if (!std::filesystem::exists(packaged, error) || std::filesystem::exists(copy, error)) return;
    const auto logo = read_file_bytes(packaged);
    // A logo that exists but cannot be read does stop the report. Both callers come here first, so
    // no page has been written or staged by then.
    if (!logo) throw FileError(concat({"Das Logo ", path_to_utf8(packaged), " konnte nicht gelesen werden."}));
    write_file_atomically(copy, *logo);
}

}  // namespace

namespace detail {

std::filesystem::path stage_html_report_of(FileReplacement& replacement, const std::filesystem::path& root,
                                           const ReportContent& content, const std::vector<std::string>& feed_errors,
                                           const std::filesystem::path& resource_root) {
    // The logo is written directly and does not belong to the replacement, so it stays even if the
    // staged page is never put in place.
    ensure_logo_copy(root, resource_root);
    const std::filesystem::path path = root / HTML_REPORT_FILE_NAME;
    // The page is only handed to the replacement here; putting it in place is up to the owner of
    // that object.
    replacement.stage_pieces(path, page(feed_errors, content));
    return path;
}

std::filesystem::path write_html_report_of(const std::filesystem::path& root, const ReportContent& content,
                                           const std::vector<std::string>& feed_errors,
                                           const std::filesystem::path& resource_root) {
    ensure_logo_copy(root, resource_root);
    const std::filesystem::path path = root / HTML_REPORT_FILE_NAME;
    // The two reports are written one after the other, each on its own. If the page fails, the
    // exception leaves before the text report is started.
    write_file_atomically(path, page(feed_errors, content));
    write_text_report_of(root, content, feed_errors);
    return path;
}

}  // namespace detail

std::filesystem::path write_html_report(const std::filesystem::path& root, const std::vector<ArticleRecord>& records,
                                        const std::vector<std::string>& feed_errors, const RecordIdSet& new_ids,
                                        const std::filesystem::path& resource_root) {
    // The content is a temporary that lives until the call returns. Its pointers lead into
    // records, which the caller keeps alive throughout.
    return detail::write_html_report_of(root, detail::report_content(records, new_ids), feed_errors, resource_root);
}

ReportPaths stage_reports(FileReplacement& replacement, const std::filesystem::path& root,
                          const std::vector<ArticleRecord>& records, const std::vector<TopicGroup>& topics,
                          const std::vector<std::string>& feed_errors, const std::filesystem::path& resource_root) {
    // The topics arrive already grouped, unlike in write_html_report, which builds them from
    // new_ids.
    const detail::ReportContent content = detail::report_content(records, topics);
    // The two pages are written side by side: they only read the content.
    FileReplacement text_replacement;
    // The worker uses content and text_replacement by reference. Both are declared before
    // text_path and so are destroyed after it, which matters when the HTML page below throws while
    // the text report is still being written. The worker has a replacement of its own, so the two
    // threads never stage into the same object.
    auto text_path =
        alongside([&] { return detail::stage_text_report_of(text_replacement, root, content, feed_errors); });
    // (A failure here waits for it: see alongside.)
    ReportPaths paths;
    paths.html = detail::stage_html_report_of(replacement, root, content, feed_errors, resource_root);
    // Must come before take_over: until the worker has finished, it may still be staging into
    // text_replacement.
    paths.text = text_path.get();
    // Brings both reports under the caller's replacement, so they are handled together from here
    // on.
    replacement.take_over(text_replacement);
    return paths;
}

}  // namespace tessholm
