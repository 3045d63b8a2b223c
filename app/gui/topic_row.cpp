#include "topic_row.h"

#include <QCollator>
#include <QHash>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>

#include <utility>

namespace tessholm {
namespace {

// Positions in TOPIC_COLUMNS of the columns that do not sort as text.
enum Column { newest_column = 1, new_count_column = 2, article_count_column = 3, title_column = 5 };

bool sorts_as_text(std::size_t column) {
    return column != newest_column && column != new_count_column && column != article_count_column;
}

template <typename Value>
int three_way(const Value& a, const Value& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A collator serves one thread: each caller makes its own.
QCollator german_order() {
    QCollator german(QLocale(QLocale::German, QLocale::Germany));
    german.setCaseSensitivity(Qt::CaseInsensitive);
    german.setNumericMode(true);
    return german;
}

}  // namespace

std::vector<TopicRowCells> topic_row_cells(const std::vector<TopicGroup>& groups) {
    const QCollator collator = german_order();
    // Status and category repeat from topic to topic: one key per text.
    QHash<QString, QCollatorSortKey> keys;
    const auto key_of = [&](const QString& text) {
        auto found = keys.constFind(text);
        if (found == keys.constEnd()) found = keys.insert(text, collator.sortKey(text));
        return *found;
    };
    std::vector<TopicRowCells> rows;
    rows.reserve(groups.size());
    for (const TopicGroup& topic : groups) {
        TopicRowCells row{topic_row_texts(topic), {}, {}};
        if (const auto newest = read_stored_date_time(topic.newest_published))
            row.newest_ms = newest->toMSecsSinceEpoch();
        for (std::size_t column = 0; column < TOPIC_COLUMNS.size(); ++column) {
            if (!sorts_as_text(column)) continue;
            const QString& text = row.texts[static_cast<qsizetype>(column)];
            row.text_keys[column] = column == title_column ? collator.sortKey(text) : key_of(text);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TopicRow::TopicRow(const TopicGroup& topic, TopicRowCells cells, std::size_t position)
    : QTreeWidgetItem(cells.texts),
      position_(position),
      newest_ms_(cells.newest_ms),
      new_count_(topic.new_article_count),
      article_count_(topic.article_ids.size()),
      text_keys_(std::move(cells.text_keys)) {}

// The row id, the alignments and the tool tips follow from the row and its
// columns: answered when asked, not stored in every row of a large table.
QVariant TopicRow::data(int column, int role) const {
    const int last = static_cast<int>(TOPIC_COLUMNS.size()) - 1;
    if (column < 0 || column > last) return QTreeWidgetItem::data(column, role);
    switch (role) {
        case Qt::UserRole:
            if (column == 0) return QString::number(position_);
            break;
        case Qt::TextAlignmentRole:
            return static_cast<int>(column_alignment(TOPIC_COLUMNS[static_cast<std::size_t>(column)]));
        case Qt::ToolTipRole:
            // Cut cells show their whole text on hovering.
            if (column >= last - 1) return text(column);
            break;
        default: break;
    }
    return QTreeWidgetItem::data(column, role);
}

int TopicRow::compare_in_column(const TopicRow& other, int column) const {
    switch (column) {
        case newest_column: return three_way(newest_ms_, other.newest_ms_);  // unreadable times first
        case new_count_column: return three_way(new_count_, other.new_count_);
        case article_count_column: return three_way(article_count_, other.article_count_);
        default: {
            const auto& key = text_keys_[static_cast<std::size_t>(column)];
            const auto& other_key = other.text_keys_[static_cast<std::size_t>(column)];
            return key && other_key ? key->compare(*other_key) : 0;
        }
    }
}

bool TopicRow::operator<(const QTreeWidgetItem& other_item) const {
    const auto& other = static_cast<const TopicRow&>(other_item);
    const QTreeWidget* table = treeWidget();
    const QHeaderView* header = table ? table->header() : nullptr;
    if (!header || !header->isSortIndicatorShown()) return position_ < other.position_;
    if (const int order = compare_in_column(other, table->sortColumn()); order != 0) return order < 0;
    // Equal values keep the grouping's order in both directions; a descending
    // sort asks whether the other row comes first.
    const bool descending = header->sortIndicatorOrder() == Qt::DescendingOrder;
    return descending ? position_ > other.position_ : position_ < other.position_;
}

}  // namespace tessholm
