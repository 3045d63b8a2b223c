#include "topic_row.h"

#include "topic_view.h"

#include <QCollator>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>

namespace tessholm {
namespace {

// Positions in TOPIC_COLUMNS of the columns that do not sort as text.
enum Column { newest_column = 1, new_count_column = 2, article_count_column = 3 };

template <typename Value>
int three_way(const Value& a, const Value& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Used on the window thread only.
const QCollator& german_order() {
    static const QCollator collator = [] {
        QCollator german(QLocale(QLocale::German, QLocale::Germany));
        german.setCaseSensitivity(Qt::CaseInsensitive);
        german.setNumericMode(true);
        return german;
    }();
    return collator;
}

}  // namespace

TopicRow::TopicRow(const TopicGroup& topic, std::size_t position)
    : QTreeWidgetItem(topic_row_texts(topic)),
      position_(position),
      new_count_(topic.new_article_count),
      article_count_(topic.article_ids.size()) {
    if (const auto newest = read_stored_date_time(topic.newest_published)) newest_ms_ = newest->toMSecsSinceEpoch();
    setData(0, Qt::UserRole, QString::number(position));  // the row id
    for (int column = 0; column < static_cast<int>(TOPIC_COLUMNS.size()); ++column)
        setTextAlignment(column, column_alignment(TOPIC_COLUMNS[static_cast<std::size_t>(column)]));
    // Cut cells show their whole text on hovering.
    const int last = static_cast<int>(TOPIC_COLUMNS.size()) - 1;
    setToolTip(last - 1, text(last - 1));
    setToolTip(last, text(last));
}

int TopicRow::compare_in_column(const TopicRow& other, int column) const {
    switch (column) {
        case newest_column: return three_way(newest_ms_, other.newest_ms_);  // unreadable times first
        case new_count_column: return three_way(new_count_, other.new_count_);
        case article_count_column: return three_way(article_count_, other.article_count_);
        default: return german_order().compare(text(column), other.text(column));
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
