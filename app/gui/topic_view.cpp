/*
 * Turns topic groups and article records into what the window displays: table cells, a styled
 * detail text and numbered link entries. Cells are built column by column, each from the field its
 * column names. The detail text takes two steps: one function lists pieces of text with a style,
 * another lays them out in a document, so wording and formatting stay apart. The functions share
 * no state; each result depends on the arguments and, for times, on the computer's local zone.
 */
#include "topic_view.h"

#include "qt_text.h"
#include "tessholm/record_index.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tessholm {
namespace {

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
    // setTimeSpec keeps the clock reading and changes only the zone it is read in:
    // "2026-12-14T09:15:00" becomes 09:15 UTC. A conversion such as toUTC would move the hour by
    // the local offset instead.
    if (instant.timeSpec() == Qt::LocalTime) instant.setTimeSpec(Qt::UTC);  // stored times without offset are UTC
    return instant;
}

// Tries three forms in turn: empty, readable, anything else. A text with an impossible month such
// as "2026-99-14T09:15:00Z" fails to parse, loses its "T" and "Z" and is cut to "2026-99-14
// 09:15", as wide as a readable time.
QString newest_column_text(std::string_view newest_published) {
    if (newest_published.empty()) return QStringLiteral("unbekannt");
    if (const auto instant = read_stored_date_time(newest_published))
        return instant->toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    QString text = to_qstring(newest_published);
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    text.remove(QLatin1Char('Z'));
    // Cut after 16 characters, counted as code points.
    QList<uint> code_points = text.toUcs4();
    // The minimum matters for short texts: "2026-12-14" has 10 code points and keeps 10, where a
    // plain resize to 16 would lengthen the list with values that are not part of the text.
    code_points.resize(std::min<qsizetype>(code_points.size(), 16));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(code_points.constData()), code_points.size());
}

QString topic_state_text(std::size_t new_count) {
    return new_count > 0 ? QStringLiteral("NEU") : QStringLiteral("BEREITS BEKANNT");
}

QString topic_field_text(const TopicGroup& topic, TopicField field) {
    switch (field) {
        case TopicField::state: return topic_state_text(topic.new_article_count);
        case TopicField::newest: return newest_column_text(topic.newest_published);
        case TopicField::new_count: return QString::number(topic.new_article_count);
        case TopicField::article_count: return QString::number(topic.article_ids.size());
        case TopicField::category: return joined_categories(topic);
        case TopicField::title: return to_qstring(topic.label);
    }
    // Reached only by a value without a case above; such a cell stays empty.
    return {};
}

QStringList topic_row_texts(const TopicGroup& topic) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(TOPIC_COLUMNS.size()));
    // Walking TOPIC_COLUMNS itself keeps the cells in step with the headings; a column with a new
    // field also needs a case in topic_field_text.
    for (const TopicColumn& column : TOPIC_COLUMNS) texts << topic_field_text(topic, column.field);
    return texts;
}

// The line breaks at the end of a piece matter to write_detail_text: one break opens the line on
// which the next piece starts, two leave a blank line between them, as after the summary. The last
// piece has none, so no empty line trails the text.
std::vector<DetailPiece> topic_detail_pieces(const TopicGroup& topic) {
    const QString bullet = QStringLiteral("  \u2022  ");
    return {
        {to_qstring(topic.label) + QLatin1Char('\n'), DetailStyle::title},
        {QStringLiteral("Zusammenfassung\n"), DetailStyle::section},
        {to_qstring(topic.summary) + QStringLiteral("\n\n"), DetailStyle::body},
        {QString::number(topic.article_ids.size()) + QStringLiteral(" Beiträge") + bullet +
             QString::number(topic.new_article_count) + QStringLiteral(" neu") + bullet + joined_categories(topic) +
             QLatin1Char('\n'),
         DetailStyle::meta},
        {QStringLiteral("Die zugehörigen Links stehen im unteren rechten Fenster und zusätzlich im Bericht-Anhang."),
         DetailStyle::hint},
    };
}

void write_detail_text(QTextDocument& document, const std::vector<DetailPiece>& pieces) {
    document.clear();
    set_detail_inner_space(document);
    QTextCursor cursor(&document);
    // Groups the insertions below into one edit, so the document treats them as a single change;
    // it must be closed by endEditBlock.
    cursor.beginEditBlock();
    // Every piece starts on a line of its own, so each paragraph carries
    // exactly one style: its spacing and its character format.
    for (const auto& piece : pieces) {
        const QTextCharFormat chars = detail_char_format(piece.style);
        const QTextBlockFormat block = detail_block_format(piece.style);
        // Restyles the block the cursor stands in, which is the document's first one or the empty
        // one left by the previous piece's final break. Without this, that line would keep the
        // previous piece's spacing.
        cursor.setBlockFormat(block);
        cursor.setBlockCharFormat(chars);
        const QStringList lines = piece.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // "Titel\n" splits into "Titel" and "": the first goes into the current block, the
            // second only opens a new one.
            if (i > 0) cursor.insertBlock(block, chars);
            if (!lines[i].isEmpty()) cursor.insertText(lines[i], chars);
        }
    }
    cursor.endEditBlock();
}

QString link_entry_text(int number, const ArticleRecord& record) {
    return QLatin1Char('[') + QString::number(number) + QStringLiteral("] ") + to_qstring(record.source) +
           QStringLiteral(" - ") + to_qstring(record.title);
}

std::vector<TopicLink> topic_links(const TopicGroup& topic, const std::vector<ArticleRecord>& records) {
    const RecordIndex by_id(records);
    std::vector<TopicLink> links;
    for (const std::string& id : topic.article_ids) {
        const ArticleRecord* found = by_id.find(id);
        if (found == nullptr) continue;  // takes no number
        const ArticleRecord& record = *found;
        // The number comes from the links collected so far, not from the place in article_ids: if
        // the second of three ids is not found, the others become [1] and [2], without a gap.
        links.push_back({link_entry_text(static_cast<int>(links.size()) + 1, record), record.final_url});
    }
    return links;
}

}  // namespace tessholm
