// What a worker hands to the window's topic table: the store as loaded,
// grouped into topics (newest topic first), and what the window shows and
// searches of each topic. Loading, grouping and preparing a large store take
// longer than the window may stand still, so workers do it and the window
// thread only shows the result.
#pragma once

#include "tessholm/records.h"
#include "tessholm/store/read_state.h"
#include "topics/topic_row.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessholm {

struct TableContent {
    std::vector<ArticleRecord> records;
    std::vector<TopicGroup> groups;
    // The search field's text of each topic (searchable_texts).
    std::vector<QString> search_texts = {};
    // The table row of each topic (topic_row_cells).
    std::vector<TopicRowCells> row_cells = {};
    // The read state, read along with the store when the window opens.
    std::optional<ReadStateLoad> read_state = {};
};

// Makes the search texts and the row cells of the content's topics where
// they are missing: content given without them (by a test, say) gets them
// on the window thread.
void prepare_for_window(TableContent& content);

}  // namespace tessholm
