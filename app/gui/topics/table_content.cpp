#include "topics/table_content.h"

#include "tessholm/parallel_work.h"
#include "topics/topic_filter.h"

#include <future>

namespace tessholm {

void prepare_for_window(TableContent& content) {
    // Two passes of about equal length over the topics: the search texts are
    // made alongside the cells.
    std::future<std::vector<QString>> search_texts;
    if (content.search_texts.size() != content.groups.size())
        search_texts = alongside([&content] { return searchable_texts(content.groups, content.records); });
    if (content.row_cells.size() != content.groups.size())
        content.row_cells = topic_row_cells(content.groups, content.records);
    if (search_texts.valid()) content.search_texts = search_texts.get();
}

}  // namespace tessholm
