// The plain-text report: the feed errors under the heading, the topics in
// report order with their numbered links, then an appendix of the links, one
// per line. Nothing is escaped.
#include "tessholm/files/content_pieces.h"
#include "tessholm/files/file_replacement.h"
#include "tessholm/reports/detail.h"
#include "tessholm/reports/reports.h"

namespace tessholm {
namespace detail {
namespace {

// The separator goes only between parts: "a" and "b" with ", " give "a, b". An empty list gives an
// empty string, so a label such as "Themen: " then stands with nothing after it.
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += separator;
        joined += parts[i];
    }
    return joined;
}

// The report's lines, joined by line breaks and written in pieces as they are
// added: the report of a large store is never held whole.
class Lines {
public:
    explicit Lines(const ContentPiece& write_piece) : text_(write_piece) {}

    void push_back(std::string_view line) {
        // The break is written before a line, not after it, since no line knows whether it is the
        // last. Empty lines count too: "a", "", "b" come out as a, two breaks, b.
        if (count_++ > 0) text_ += '\n';
        text_ += line;
    }
    void emplace_back() { push_back({}); }
    void finish() { text_.finish(); }

private:
    PieceBuffer text_;
    std::size_t count_ = 0;
};

void add_overview_entry(Lines& lines, std::size_t number, const TopicGroup& topic, const RecordIndex& records) {
    std::vector<std::string> links;
    // A link's number is the article's place in article_ids, not a count of the links found: of
    // three ids whose second has no record, the links are [1] and [3].
    for (std::size_t i = 0; i < topic.article_ids.size(); ++i) {
        if (const ArticleRecord* record = records.find(topic.article_ids[i]))
            links.push_back(concat({"[", std::to_string(i + 1), "] ", record->final_url}));
    }
    const std::string_view state = topic.new_article_count != 0 ? "NEU" : "BEREITS BEKANNT";
    // Both choices are made views first: a literal and a std::string would otherwise meet in a
    // temporary string, and newest would point into it after its end.
    const std::string_view newest =
        topic.newest_published.empty() ? std::string_view("Datum unbekannt") : std::string_view(topic.newest_published);
    lines.push_back(concat({std::to_string(number), ". [", state, "] ", topic.label}));
    lines.push_back(concat({"   Jüngster Beitrag: ", newest}));
    // Counts the ids, those without a record included, so the figure can exceed the links listed
    // below it.
    lines.push_back(concat({"   Beiträge: ", std::to_string(topic.article_ids.size()),
                            "; neue Beiträge: ", std::to_string(topic.new_article_count)}));
    lines.push_back(concat({"   Themen: ", join(topic.categories, ", ")}));
    lines.push_back(concat({"   ", topic.summary}));
    lines.push_back(concat({"   Links zur Mitteilung: ", join(links, " | ")}));
    lines.emplace_back();
}

// The number matches the overview's, as both loops run over content.topics in the same order. A
// topic keeps its heading here even when none of its ids has a record.
void add_appendix_entry(Lines& lines, std::size_t number, const TopicGroup& topic, const RecordIndex& records) {
    lines.push_back(concat({"Thema ", std::to_string(number), ": ", topic.label}));
    for (const auto& id : topic.article_ids) {
        if (const ArticleRecord* record = records.find(id)) lines.push_back(concat({"- ", record->final_url}));
    }
    lines.emplace_back();
}

}  // namespace

namespace {

void write_text_report(const ReportContent& content, const std::vector<std::string>& feed_errors,
                       const ContentPiece& write_piece) {
    Lines lines(write_piece);
    lines.push_back("Tidenbrief");
    lines.push_back("===============");
    // The time is taken when the text is produced, not when the content was gathered.
    lines.push_back(concat({"Erstellt: ", report_timestamp()}));
    lines.push_back("Neue Themen stehen zuerst; danach folgen bereits bekannte Themen.");
    if (!feed_errors.empty()) {
        lines.emplace_back();
        lines.push_back("Feed-Fehler:");
        for (const auto& error : feed_errors) lines.push_back(concat({"- ", error}));
    }
    lines.emplace_back();
    lines.push_back("Themenübersicht");
    lines.push_back("----------------");
    for (std::size_t i = 0; i < content.topics.size(); ++i)
        add_overview_entry(lines, i + 1, *content.topics[i], content.records);
    // Needs no blank line before it, because each overview entry ends with one.
    lines.push_back("Anhang: Links");
    lines.push_back("--------------");
    for (std::size_t i = 0; i < content.topics.size(); ++i)
        add_appendix_entry(lines, i + 1, *content.topics[i], content.records);
    lines.finish();
}

// The producer holds references, not copies: content and feed_errors must live until its last
// call.
ContentProducer text_report(const ReportContent& content, const std::vector<std::string>& feed_errors) {
    return [&](const ContentPiece& write_piece) { write_text_report(content, feed_errors, write_piece); };
}

}  // namespace

std::filesystem::path write_text_report_of(const std::filesystem::path& root, const ReportContent& content,
                                           const std::vector<std::string>& feed_errors) {
    const std::filesystem::path path = root / TEXT_REPORT_FILE_NAME;
    write_file_atomically(path, text_report(content, feed_errors));
    return path;
}

// Only stages the text: the file at the returned path is replaced when the caller commits the
// replacement.
std::filesystem::path stage_text_report_of(FileReplacement& replacement, const std::filesystem::path& root,
                                           const ReportContent& content, const std::vector<std::string>& feed_errors) {
    const std::filesystem::path path = root / TEXT_REPORT_FILE_NAME;
    replacement.stage_pieces(path, text_report(content, feed_errors));
    return path;
}

}  // namespace detail

std::filesystem::path write_text_report(const std::filesystem::path& root, const std::vector<ArticleRecord>& records,
                                        const RecordIdSet& new_ids, const std::vector<std::string>& feed_errors) {
    // The content is a temporary that lives until the outer call returns, so the producer's
    // references to it hold that long; it also owns the topic groups its pointers lead to.
    return detail::write_text_report_of(root, detail::report_content(records, new_ids), feed_errors);
}

}  // namespace tessholm
