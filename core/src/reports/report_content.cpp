// The content both reports are made from.
#include "tessholm/reports/detail.h"
#include "tessholm/text/local_time.h"

#include <ctime>

namespace tessholm::detail {

ReportContent report_content(const std::vector<ArticleRecord>& records, const std::vector<TopicGroup>& topics) {
    ReportContent content;
    content.topics = _sorted_topics(topics);
    content.records = RecordIndex(records);
    return content;
}

ReportContent report_content(const std::vector<ArticleRecord>& records, const RecordIdSet& new_ids) {
    std::vector<TopicGroup> topics = build_topic_groups(records, new_ids);
    ReportContent content = report_content(records, topics);
    // Moving the vector keeps its elements where the pointers found them.
    content.grouped_here = std::move(topics);
    return content;
}

std::string report_timestamp() { return format_local_time_now("%d.%m.%Y %H:%M"); }

}  // namespace tessholm::detail
