// The content both reports are made from.
#include <ctime>

#include "reports_detail.h"

namespace tessholm::detail {

ReportContent report_content(const std::vector<ArticleRecord>& records, const RecordIdSet& new_ids) {
    ReportContent content;
    content.topics = _sorted_topics(build_topic_groups(records, new_ids));
    content.records.reserve(records.size());
    // Stores pointers into records, which must outlive the content and not be resized meanwhile.
    // For a repeated id the last record wins.
    for (const auto& record : records) content.records.insert_or_assign(record.record_id, &record);
    return content;
}

std::string report_timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    // Fills our own buffer, unlike std::localtime with its shared one.
    localtime_r(&now, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return text;
}

}  // namespace tessholm::detail
