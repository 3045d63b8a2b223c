// The topic table's model: one row per topic in the grouping's order (newest
// topic first), one column per entry of TOPIC_COLUMNS. It holds the rows as
// prepared off the window thread and the search text of each topic.
#pragma once

#include "topic_row.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <vector>

namespace tessholm {

// The topic's position in the window's groups (its row in this model), as a
// qulonglong: what identifies the topic of a row in any sorted or filtered view.
inline constexpr int TOPIC_POSITION_ROLE = Qt::UserRole;
// The cell's TopicSortKey (compare_sort_keys): what the column sorts by.
inline constexpr int TOPIC_SORT_KEY_ROLE = Qt::UserRole + 1;

class TopicTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row (a model reset); search_texts has one text per row.
    void set_topics(std::vector<TopicRowCells> rows, std::vector<QString> search_texts);

    // The searchable text of each row (searchable_texts), one per row.
    const std::vector<QString>& search_texts() const { return search_texts_; }
    // What TOPIC_SORT_KEY_ROLE gives, without a QVariant: a sort of many
    // rows compares hundreds of thousands of times.
    const TopicSortKey& sort_key(int row, int column) const {
        return rows_[static_cast<std::size_t>(row)].sort_keys[static_cast<std::size_t>(column)];
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The headings; a first click on one sorts in ascending order, on
    // "Relevanz" in descending order.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TopicRowCells> rows_;
    std::vector<QString> search_texts_;
};

}  // namespace tessholm

Q_DECLARE_METATYPE(tessholm::TopicSortKey)
