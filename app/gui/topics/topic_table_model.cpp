/*
 * Serves the prepared topic rows to the views and proxies on top of it. Rows, search texts and
 * unread counts are parallel vectors indexed by the row number; set_topics replaces all three
 * within one model reset, while the two setters for unread counts touch only the counts and report
 * it with dataChanged. data and compare read the same vectors, so what a cell shows and how it
 * sorts change together.
 */
#include "topics/topic_table_model.h"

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
    // Every row needs a count, since data and compare index without a check: missing entries
    // become 0, surplus ones are dropped.
    unread_.resize(rows_.size());
    endResetModel();
}

void TopicTableModel::set_unread_count(std::size_t row, std::size_t count) {
    // An unchanged count sends no signal and so causes no needless repainting.
    if (row >= rows_.size() || unread_[row] == count) return;
    unread_[row] = count;
    const int shown = static_cast<int>(row);
    // The whole row is reported, not just the cells with the count, because the bold type of every
    // cell depends on it.
    emit dataChanged(index(shown, 0), index(shown, columnCount() - 1));
}

void TopicTableModel::set_unread_counts(std::vector<std::size_t> counts) {
    counts.resize(rows_.size());
    unread_ = std::move(counts);
    // An empty table has no last row to name, so nothing is reported.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TopicTableModel::compare(int left_row, int right_row, int column) const {
    // Both rows and the column must be in range; nothing is checked here.
    const auto left = static_cast<std::size_t>(left_row), right = static_cast<std::size_t>(right_row);
    // Only read or unread counts here: topics with 2 and 5 unread articles are equal, while the
    // next line puts the 2 first. In ascending order the read topics lead.
    if (column == STATE_COLUMN) return three_way(unread_[left] > 0, unread_[right] > 0);  // as the texts sort
    if (column == NEW_COUNT_COLUMN) return three_way(unread_[left], unread_[right]);
    const auto field = static_cast<std::size_t>(column);
    return compare_sort_keys(rows_[left].sort_keys[field], rows_[right].sort_keys[field]);
}

int TopicTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent is a cell, and cells have no children.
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
        case Qt::DisplayRole:
            // These two columns are answered from the current counts, not from the prepared texts,
            // because counts change while the rows stay.
            if (index.column() == STATE_COLUMN) return topic_state_text(unread_[row]);
            if (index.column() == NEW_COUNT_COLUMN) return QString::number(unread_[row]);
            return rows_[row].texts[index.column()];
        case Qt::TextAlignmentRole: return static_cast<int>(column_alignment(column));
        case Qt::ToolTipRole:
            // The mark says in words what it means; cut cells show their whole text.
            if (index.column() == STATE_COLUMN) return topic_state_text(unread_[row]);
            if (column.text_as_tool_tip) return rows_[row].texts[index.column()];
            break;
        case Qt::FontRole:
            // A read topic gets no font at all, which leaves the view's own in use.
            if (unread_[row] > 0) return bold_font_;
            break;
        // A proxy passes this role through to the source row, so the first row of a sorted view
        // may answer 17.
        case TOPIC_POSITION_ROLE: return static_cast<qulonglong>(row);
        case TITLE_MARKUP_ROLE:
            // A headline without tags falls through to the empty value, which tells the asker to
            // use the plain text.
            if (column.field == TopicField::title && !rows_[row].title_markup.isEmpty()) return rows_[row].title_markup;
            break;

        default: break;
    }
    return {};
}

QVariant TopicTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the column headings are answered; row headings stay empty.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const TopicColumn& column = TOPIC_COLUMNS[static_cast<std::size_t>(section)];
    switch (role) {
        // The mark's column is too narrow for its heading, which its tool tip gives.
        case Qt::DisplayRole: return section == STATE_COLUMN ? QString() : QString::fromUtf8(column.heading);
        case Qt::ToolTipRole: return QString::fromUtf8(column.heading);
        case Qt::TextAlignmentRole: return static_cast<int>(column_alignment(column));
        case Qt::InitialSortOrderRole:
            // The most relevant topics come first; counts and texts rise.
            return static_cast<int>(column.field == TopicField::relevance ? Qt::DescendingOrder : Qt::AscendingOrder);
        default: return {};
    }
}

}  // namespace tessholm
