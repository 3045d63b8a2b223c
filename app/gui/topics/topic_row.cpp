/*
 * Turns grouped topics into rows that are ready to show and to sort. topic_row_cells takes each
 * topic's texts and gives every sortable cell a key beside its text: a number, a time or a
 * collation key. compare_sort_keys later orders two keys of the same column without looking at the
 * texts again. All collation keys of one call come from one collator, since keys made under
 * different rules do not compare meaningfully.
 */
#include "topics/topic_row.h"

#include "parts/qt_text.h"
#include "parts/title_markup.h"
#include "topics/topic_relevance.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <utility>

namespace tessholm {
namespace {

// A collator serves one thread: each caller makes its own.
QCollator german_order() {
    // Numeric mode reads runs of digits as numbers: "Teil 9" comes before "Teil 10".
    QCollator german(QLocale(QLocale::German, QLocale::Germany));
    german.setCaseSensitivity(Qt::CaseInsensitive);
    german.setNumericMode(true);
    return german;
}

}  // namespace

int compare_sort_keys(const TopicSortKey& a, const TopicSortKey& b) {
    // Past this line both keys hold the same alternative, so the std::get calls below cannot
    // throw.
    if (a.index() != b.index()) return three_way(a.index(), b.index());  // none first
    if (const auto* number = std::get_if<std::int64_t>(&a)) return three_way(*number, std::get<std::int64_t>(b));
    if (const auto* key = std::get_if<QCollatorSortKey>(&a)) return key->compare(std::get<QCollatorSortKey>(b));
    return 0;
}

std::vector<TopicRowCells> topic_row_cells(const std::vector<TopicGroup>& groups,
                                           const std::vector<ArticleRecord>& records) {
    const QCollator collator = german_order();
    const RecordIndex by_id(records);
    // Categories repeat from topic to topic: one key per text.
    QHash<QString, QCollatorSortKey> keys;
    const auto key_of = [&](const QString& text) {
        // One hash lookup for a repeated text replaces a costly collation; the key is returned by
        // value, so later inserts cannot invalidate it.
        auto found = keys.constFind(text);
        if (found == keys.constEnd()) found = keys.insert(text, collator.sortKey(text));
        return *found;
    };
    std::vector<TopicRowCells> rows;
    rows.reserve(groups.size());
    for (const TopicGroup& topic : groups) {
        TopicRowCells row{topic_row_texts(topic, by_id), {}, {}};
        if (const QString label = to_qstring(topic.label); has_title_markup(label)) row.title_markup = label;
        for (std::size_t column = 0; column < TOPIC_COLUMNS.size(); ++column) {
            const QString& text = row.texts[static_cast<qsizetype>(column)];
            TopicSortKey& key = row.sort_keys[column];
            switch (TOPIC_COLUMNS[column].field) {
                case TopicField::newest:
                    // An unreadable time leaves the key empty, so the topic comes first in
                    // ascending order.
                    if (const auto newest = read_stored_date_time(topic.newest_published))
                        key = newest->toMSecsSinceEpoch();
                    break;
                case TopicField::article_count: key = static_cast<std::int64_t>(topic.article_ids.size()); break;
                // Sorted by rank, not alphabetically: "hoch" (3) comes after "mittel" (2), though
                // its text would come before. An unknown label gets the number 0, not an empty
                // key.
                case TopicField::relevance: key = std::int64_t{relevance_rank(to_utf8(text))}; break;
                case TopicField::title: key = collator.sortKey(text); break;  // hardly ever repeats
                case TopicField::category: key = key_of(text); break;
                case TopicField::state:
                case TopicField::new_count: break;  // the model sorts these by the read state
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tessholm
