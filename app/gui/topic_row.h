// One row of the topic table: the topic's cells, its row id (its position in
// the grouping's order) and how it compares when the user sorts by a column:
// counts as numbers, the newest article by its time, texts in German
// alphabetical order. While no column sorts the table (no sort indicator
// shown), rows compare by their row id, which is the grouping's order.
#pragma once

#include "tessholm/records.h"

#include <QTreeWidgetItem>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tessholm {

class TopicRow : public QTreeWidgetItem {
public:
    TopicRow(const TopicGroup& topic, std::size_t position);

    // The topic's position in the window's groups.
    std::size_t position() const { return position_; }

    bool operator<(const QTreeWidgetItem& other) const override;

private:
    // -1 for before, 0 for equal, 1 for after, by the column's values alone.
    int compare_in_column(const TopicRow& other, int column) const;

    std::size_t position_;
    std::optional<std::int64_t> newest_ms_;  // none: the time cannot be read
    std::int64_t new_count_;
    std::size_t article_count_;
};

}  // namespace tessholm
