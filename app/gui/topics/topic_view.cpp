/*
 * Turns topics and their article records into the German text the window shows: table cells,
 * styled detail text and numbered link entries. A topic holds only article ids, so the detail text
 * and the links look each one up in the RecordIndex and skip those it does not find. Detail text
 * takes two steps: topic_detail_pieces builds pieces whose line breaks set the paragraphs, and
 * write_detail_text lays them out in a document. Titles lose their tags in table cells and link
 * entries, while the detail pieces keep them and set the markup flag. The functions keep no state
 * between calls.
 */
#include "topics/topic_view.h"

#include "parts/qt_text.h"
#include "parts/title_markup.h"
#include "topics/topic_relevance.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tessholm {
namespace {

const QString BULLET = QStringLiteral("  \u2022  ");

QString local_time_text(const QDateTime& instant) {
    return instant.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString joined_categories(const TopicGroup& topic) {
    QStringList categories;
    for (const auto& category : topic.categories) categories << to_qstring(category);
    return categories.join(QStringLiteral(", "));
}

}  // namespace

std::optional<QDateTime> read_stored_date_time(std::string_view text) {
    const QString stored = to_qstring(text);
    if (!stored.contains(QLatin1Char('T'))) return std::nullopt;  // a date alone has no time to show
    QDateTime instant = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!instant.isValid()) return std::nullopt;
    // setTimeSpec keeps the date and clock reading and changes only the zone they are read in; a
    // conversion to UTC here would shift the time by the computer's own offset.
    if (instant.timeSpec() == Qt::LocalTime) instant.setTimeSpec(Qt::UTC);  // stored times without offset are UTC
    return instant;
}

QString newest_column_text(std::string_view newest_published) {
    if (newest_published.empty()) return QStringLiteral("unbekannt");
    if (const auto instant = read_stored_date_time(newest_published)) return local_time_text(*instant);
    // Reached by a date alone or an unreadable text: "2026-12-14" stays as it is, and
    // "2026-12-14Txx:15:00Z" becomes "2026-12-14 xx:15".
    QString text = to_qstring(newest_published);
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    text.remove(QLatin1Char('Z'));
    // Cut after 16 characters, counted as code points.
    QList<uint> code_points = text.toUcs4();
    // The minimum matters for short texts: resize to a flat 16 would pad them with zero code
    // points.
    code_points.resize(std::min<qsizetype>(code_points.size(), 16));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(code_points.constData()), code_points.size());
}

QString article_time_text(std::string_view published) {
    // Unlike the table column, this has no fallback to the stored text, so a date alone also gives
    // "unbekannt".
    if (const auto instant = read_stored_date_time(published)) return local_time_text(*instant);
    return QStringLiteral("unbekannt");
}

QString topic_state_text(std::size_t new_count) {
    return new_count > 0 ? QStringLiteral("NEU") : QStringLiteral("BEREITS BEKANNT");
}

QString topic_field_text(const TopicGroup& topic, TopicField field, const RecordIndex& records) {
    switch (field) {
        // The table model answers these from the read state.
        case TopicField::state:
        case TopicField::new_count: return {};
        case TopicField::newest: return newest_column_text(topic.newest_published);
        case TopicField::article_count: return QString::number(topic.article_ids.size());
        case TopicField::relevance: return to_qstring(topic_relevance(topic, records));
        case TopicField::category: return joined_categories(topic);
        case TopicField::title: return plain_title(to_qstring(topic.label));
    }
    // Reached only by a value outside the enumerators, since each of them returns inside the
    // switch.
    return {};
}

QStringList topic_row_texts(const TopicGroup& topic, const RecordIndex& records) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(TOPIC_COLUMNS.size()));
    for (const TopicColumn& column : TOPIC_COLUMNS) texts << topic_field_text(topic, column.field, records);
    return texts;
}

std::vector<DetailPiece> topic_detail_pieces(const TopicGroup& topic, std::size_t unread_count,
                                             const RecordIndex& records) {
    // The article count comes from the topic's id list, so it can exceed the number of articles
    // listed below when some ids have no record.
    std::vector<DetailPiece> pieces{
        {to_qstring(topic.label) + QLatin1Char('\n'), DetailStyle::title, true},
        {QStringLiteral("Zusammenfassung\n"), DetailStyle::section},
        {to_qstring(topic.summary) + QStringLiteral("\n\n"), DetailStyle::body, true},  // it may quote a headline
        {QString::number(topic.article_ids.size()) + QStringLiteral(" Beiträge") + BULLET +
             QString::number(unread_count) + QStringLiteral(" neu") + BULLET + joined_categories(topic) +
             QLatin1Char('\n'),
         DetailStyle::meta},
    };
    // While the size still equals this mark, no article has been added; the "Artikel" heading
    // therefore appears once, before the first article found, and not at all when none is.
    const std::size_t before_articles = pieces.size();
    for (const std::string& id : topic.article_ids) {
        const ArticleRecord* record = records.find(id);
        if (record == nullptr) continue;  // not in the store: nothing to show
        if (pieces.size() == before_articles) pieces.push_back({QStringLiteral("Artikel\n"), DetailStyle::section});
        // The line of facts above each title, like a dateline.
        pieces.push_back({article_time_text(record->published) + BULLET + to_qstring(record->source) + BULLET +
                              QStringLiteral("Relevanz: ") + to_qstring(record->relevance_label) + QLatin1Char('\n'),
                          DetailStyle::meta});
        pieces.push_back({to_qstring(record->title) + QLatin1Char('\n'), DetailStyle::body, true});
    }
    pieces.push_back(
        {QStringLiteral("Die zugehörigen Links stehen im unteren rechten Fenster und zusätzlich im Bericht-Anhang."),
         DetailStyle::hint});
    return pieces;
}

void write_detail_text(QTextDocument& document, const std::vector<DetailPiece>& pieces) {
    document.clear();
    set_detail_inner_space(document);
    QTextCursor cursor(&document);
    // Groups all insertions into one edit, so the document reports and lays out the change once,
    // at endEditBlock.
    cursor.beginEditBlock();
    // Every piece starts on a line of its own, so each paragraph carries
    // exactly one style: its spacing and its character format.
    for (const auto& piece : pieces) {
        const QTextCharFormat chars = detail_char_format(piece.style);
        const QTextBlockFormat block = detail_block_format(piece.style);
        // Styles the block the cursor already stands in: the document's first one, or the empty
        // one left by the previous piece's final line break. A piece without that break would have
        // its last paragraph restyled by the next piece.
        cursor.setBlockFormat(block);
        cursor.setBlockCharFormat(chars);
        // Empty parts are kept: "A\n" gives "A" and "", and the second opens the next piece's
        // block. The summary's "\n\n" leaves one blank paragraph as well.
        const QStringList lines = piece.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) cursor.insertBlock(block, chars);
            if (lines[i].isEmpty()) continue;
            if (!piece.markup) {
                cursor.insertText(lines[i], chars);
                continue;
            }
            for (const TitleRun& run : title_runs(lines[i])) {
                // A fresh copy for each run keeps bold or italic from carrying over into the next.
                QTextCharFormat emphasised = chars;
                if (run.bold) emphasised.setFontWeight(QFont::Bold);
                if (run.italic) emphasised.setFontItalic(true);
                cursor.insertText(run.text, emphasised);
            }
        }
    }
    cursor.endEditBlock();
}

QString link_entry_text(int number, const ArticleRecord& record) {
    return QLatin1Char('[') + QString::number(number) + QStringLiteral("] ") + to_qstring(record.source) +
           QStringLiteral(" - ") + plain_title(to_qstring(record.title));
}

std::vector<TopicLink> topic_links(const TopicGroup& topic, const RecordIndex& records) {
    std::vector<TopicLink> links;
    for (const std::string& id : topic.article_ids) {
        const ArticleRecord* found = records.find(id);
        if (found == nullptr) continue;  // takes no number
        const ArticleRecord& record = *found;
        // The number comes from the links collected so far, not from the position among the ids:
        // with the second of three ids missing, the entries are [1] and [2].
        links.push_back({link_entry_text(static_cast<int>(links.size()) + 1, record), record.final_url});
    }
    return links;
}

}  // namespace tessholm
