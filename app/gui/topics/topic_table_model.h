// The topic table's model: one row per topic in the grouping's order (newest
// topic first), one column per entry of TOPIC_COLUMNS. It holds the rows as
// prepared off the window thread, the search text of each topic and the
// number of its unread articles, which its Status and Neu cells show and
// which makes its row bold.
#pragma once

#include "topics/topic_row.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QString>

#include <cstddef>
#include <vector>

namespace tessholm {

// The topic's position in the window's groups (its row in this model), as a
// qulonglong: what identifies the topic of a row in any sorted or filtered view.
inline constexpr int TOPIC_POSITION_ROLE = Qt::UserRole;
// The headline with its <b> and <i> tags, of a headline cell that has any;
// empty otherwise.
inline constexpr int TITLE_MARKUP_ROLE = Qt::UserRole + 1;

class TopicTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row (a model reset); search_texts and unread_counts
    // have one entry per row.
    void set_topics(std::vector<TopicRowCells> rows, std::vector<QString> search_texts,
                    std::vector<std::size_t> unread_counts);
    // Changes the rows in place (dataChanged), without a reset.
    void set_unread_count(std::size_t row, std::size_t count);
    void set_unread_counts(std::vector<std::size_t> counts);
    std::size_t unread_count(std::size_t row) const { return row < unread_.size() ? unread_[row] : 0; }

    // The searchable text of each row (searchable_texts), one per row.
    const std::vector<QString>& search_texts() const { return search_texts_; }
    // How the rows compare in the column when the user sorts by it (-1, 0,
    // 1, as compare_sort_keys), without a QVariant: a sort of many rows
    // compares hundreds of thousands of times.
    int compare(int left_row, int right_row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The headings; a first click on one sorts in ascending order, on
    // "Relevanz" in descending order.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TopicRowCells> rows_;
    std::vector<QString> search_texts_;
    std::vector<std::size_t> unread_;
    // Only its weight set: the view's font with bold type.
    QFont bold_font_ = [] {
        QFont font;
        font.setBold(true);
        return font;
    }();
};

}  // namespace tessholm
