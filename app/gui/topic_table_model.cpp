#include "topic_table_model.h"

#include <utility>

namespace tessholm {

void TopicTableModel::set_topics(std::vector<TopicRowCells> rows, std::vector<QString> search_texts) {
    beginResetModel();
    rows_ = std::move(rows);
    search_texts_ = std::move(search_texts);
    endResetModel();
}

int TopicTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TopicTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(TOPIC_COLUMNS.size());
}

// The alignments and tool tips follow from the columns: answered when asked,
// not stored in every row of a large table.
QVariant TopicTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const TopicColumn& column = TOPIC_COLUMNS[static_cast<std::size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole: return rows_[row].texts[index.column()];
        case Qt::TextAlignmentRole: return static_cast<int>(column_alignment(column));
        case Qt::ToolTipRole:
            // Cut cells show their whole text on hovering.
            if (column.text_as_tool_tip) return rows_[row].texts[index.column()];
            break;
        case TOPIC_POSITION_ROLE: return static_cast<qulonglong>(row);
        case TOPIC_SORT_KEY_ROLE:
            return QVariant::fromValue(rows_[row].sort_keys[static_cast<std::size_t>(index.column())]);
        default: break;
    }
    return {};
}

QVariant TopicTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const TopicColumn& column = TOPIC_COLUMNS[static_cast<std::size_t>(section)];
    switch (role) {
        case Qt::DisplayRole: return QString::fromUtf8(column.heading);
        case Qt::TextAlignmentRole: return static_cast<int>(column_alignment(column));
        case Qt::InitialSortOrderRole:
            // The most relevant topics come first; counts and texts rise.
            return static_cast<int>(column.field == TopicField::relevance ? Qt::DescendingOrder : Qt::AscendingOrder);
        default: return {};
    }
}

}  // namespace tessholm
