// One row of the topic table as the table model holds it: the topic's cells
// and how each cell compares when the user sorts by its column: counts as
// numbers, the newest article by its time, texts in German alphabetical order.
#pragma once

#include "tessholm/records.h"
#include "topics/topic_view.h"

#include <QCollatorSortKey>
#include <QStringList>

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace tessholm {

// A cell's sort key: a number or time (milliseconds since the epoch), a
// German collation key, or none (a time that cannot be read), which comes
// before every value.
using TopicSortKey = std::variant<std::monostate, std::int64_t, QCollatorSortKey>;

// -1 for before, 0 for equal, 1 for after.
int compare_sort_keys(const TopicSortKey& a, const TopicSortKey& b);

// The same for any two values that operator< orders.
template <typename Value>
int three_way(const Value& a, const Value& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// What a topic's row shows and what it sorts by. Made where the store is
// loaded and grouped, off the window thread: for thousands of topics the
// local times and the collation keys take longer than the window may stand
// still.
struct TopicRowCells {
    QStringList texts;  // in column order
    // The headline with its <b> and <i> tags, where it has any (title_markup.h).
    QString title_markup;
    std::array<TopicSortKey, TOPIC_COLUMNS.size()> sort_keys;
};

// The cells of each topic, in the order of groups, whose articles records
// holds. Safe on any thread.
std::vector<TopicRowCells> topic_row_cells(const std::vector<TopicGroup>& groups,
                                           const std::vector<ArticleRecord>& records);

}  // namespace tessholm
