// Sorting the topic table by its column headings: the first click on a
// heading sorts by that column in ascending order, the next click in
// descending order, the third returns to the grouping's order (newest topic
// first). A refilled table keeps the chosen sort.
#pragma once

#include <QObject>

class QTreeWidget;

namespace tessholm {

class TopicTableSort : public QObject {
    Q_OBJECT

public:
    // Takes over the header clicks of a table whose rows are TopicRows.
    explicit TopicTableSort(QTreeWidget* table);

    // Sorts the rows again, after the table was refilled.
    void reapply();

private:
    void _heading_clicked(int column);
    void _sort();

    QTreeWidget* table_;
    int column_ = -1;  // -1: the grouping's order
    Qt::SortOrder order_ = Qt::AscendingOrder;
};

}  // namespace tessholm
