#include "topic_table_sort.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace tessholm {

TopicTableSort::TopicTableSort(QTreeWidget* table) : QObject(table), table_(table) {
    // The table's own sorting would sort at once and never return to the
    // grouping's order; the clicks are ours.
    table_->setSortingEnabled(false);
    QHeaderView* header = table_->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, &TopicTableSort::_heading_clicked);
}

void TopicTableSort::_heading_clicked(int column) {
    if (column != column_) {
        column_ = column;
        order_ = Qt::AscendingOrder;
    } else if (order_ == Qt::AscendingOrder) {
        order_ = Qt::DescendingOrder;
    } else {
        column_ = -1;
        order_ = Qt::AscendingOrder;  // the grouping's order, not its reverse
    }
    _sort();
}

void TopicTableSort::reapply() {
    // Rows are filled in the grouping's order.
    if (column_ >= 0) _sort();
}

void TopicTableSort::_sort() {
    // TopicRow compares by the grouping's order while no indicator is shown.
    table_->header()->setSortIndicatorShown(column_ >= 0);
    table_->sortItems(column_ >= 0 ? column_ : 0, order_);
    if (QTreeWidgetItem* current = table_->currentItem()) table_->scrollToItem(current);
}

}  // namespace tessholm
