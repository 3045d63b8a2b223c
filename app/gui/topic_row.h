// One row of the topic table: the topic's cells, its row id (its position in
// the grouping's order) and how it compares when the user sorts by a column:
// counts as numbers, the newest article by its time, texts in German
// alphabetical order. While no column sorts the table (no sort indicator
// shown), rows compare by their row id, which is the grouping's order.
#pragma once

#include "tessholm/records.h"
#include "topic_view.h"

#include <QCollatorSortKey>
#include <QStringList>
#include <QTreeWidgetItem>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessholm {

// What a topic's row shows and what it sorts by. Made where the store is
// loaded and grouped, off the window thread: for thousands of topics the
// local times and the collation keys take longer than the window may stand
// still.
struct TopicRowCells {
    QStringList texts;                      // in column order
    std::optional<std::int64_t> newest_ms;  // none: the time cannot be read
    // The German collation key of each column sorted as text; none for the others.
    std::array<std::optional<QCollatorSortKey>, TOPIC_COLUMNS.size()> text_keys;
};

// The cells of each topic, in the order of groups. Safe on any thread.
std::vector<TopicRowCells> topic_row_cells(const std::vector<TopicGroup>& groups);

class TopicRow : public QTreeWidgetItem {
public:
    TopicRow(const TopicGroup& topic, TopicRowCells cells, std::size_t position);

    // The topic's position in the window's groups.
    std::size_t position() const { return position_; }

    bool operator<(const QTreeWidgetItem& other) const override;
    QVariant data(int column, int role) const override;

private:
    // -1 for before, 0 for equal, 1 for after, by the column's values alone.
    int compare_in_column(const TopicRow& other, int column) const;

    std::size_t position_;
    std::optional<std::int64_t> newest_ms_;
    std::int64_t new_count_;
    std::size_t article_count_;
    std::array<std::optional<QCollatorSortKey>, TOPIC_COLUMNS.size()> text_keys_;
};

}  // namespace tessholm
