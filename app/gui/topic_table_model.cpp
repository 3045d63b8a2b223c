#include "topic_table_model.h"

#include <utility>

namespace tessholm {

namespace {

constexpr int STATE_COLUMN = topic_column(TopicField::state);
constexpr int NEW_COUNT_COLUMN = topic_column(TopicField::new_count);

}  // namespace

void TopicTableModel::set_topics(std::vector<TopicRowCells> rows, std::vector<QString> search_texts,
                                 std::vector<std::size_t> unread_counts) {
    beginResetModel();
    rows_ = std::move(rows);
    search_texts_ = std::move(search_texts);
    unread_ = std::move(unread_counts);
    unread_.resize(rows_.size());
    for (std::size_t row = 0; row < rows_.size(); ++row) _show_unread(row);
    endResetModel();
}

void TopicTableModel::set_unread_count(std::size_t row, std::size_t count) {
    if (row >= rows_.size() || unread_[row] == count) return;
    unread_[row] = count;
    _show_unread(row);
    const int shown = static_cast<int>(row);
    emit dataChanged(index(shown, 0), index(shown, columnCount() - 1));
}

void TopicTableModel::set_unread_counts(std::vector<std::size_t> counts) {
    counts.resize(rows_.size());
    unread_ = std::move(counts);
    for (std::size_t row = 0; row < rows_.size(); ++row) _show_unread(row);
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TopicTableModel::_show_unread(std::size_t row) {
    const std::size_t count = unread_[row];
    TopicRowCells& cells = rows_[row];
    cells.texts[STATE_COLUMN] = topic_state_text(count);
    cells.texts[NEW_COUNT_COLUMN] = QString::number(count);
    cells.sort_keys[STATE_COLUMN] = static_cast<std::int64_t>(count > 0);
    cells.sort_keys[NEW_COUNT_COLUMN] = static_cast<std::int64_t>(count);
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
        case Qt::FontRole:
            if (unread_[row] > 0) return bold_font_;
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
        case Qt::InitialSortOrderRole: return static_cast<int>(Qt::AscendingOrder);
        default: return {};
    }
}

}  // namespace tessholm
