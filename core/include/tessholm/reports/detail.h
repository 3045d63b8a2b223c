// What the HTML and the text report share: the topics in report order, the
// record of each id, and the time stamp of the moment of writing. Reachable by
// the tests; not part of the library's interface.
#pragma once

#include "tessholm/files/file_replacement.h"
#include "tessholm/record_index.h"
#include "tessholm/records.h"
#include "tessholm/topics/topics.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm::detail {

struct ReportContent {
    std::vector<const TopicGroup*> topics;  // in report order
    RecordIndex records;
    std::vector<TopicGroup> grouped_here;  // the topics, when grouped for this content
};

// The records and the topics must outlive the result. The topics are those
// that build_topic_groups made of the records, put here into report order.
ReportContent report_content(const std::vector<ArticleRecord>& records, const std::vector<TopicGroup>& topics);
// The same, grouping the records with the new ids (the result holds the topics).
ReportContent report_content(const std::vector<ArticleRecord>& records, const RecordIdSet& new_ids);

// The parts one after the other. (Pasting with "literal" + std::string makes
// GCC 12 warn falsely about overlapping copies.)
inline std::string concat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view part : parts) size += part.size();
    std::string text;
    text.reserve(size);
    for (std::string_view part : parts) text += part;
    return text;
}

// Local date and time now, as "01.03.2025 09:15".
std::string report_timestamp();

// The two reports of the content; write_html_report_of also writes the text report.
std::filesystem::path write_text_report_of(const std::filesystem::path& root, const ReportContent& content,
                                           const std::vector<std::string>& feed_errors);
std::filesystem::path write_html_report_of(const std::filesystem::path& root, const ReportContent& content,
                                           const std::vector<std::string>& feed_errors,
                                           const std::filesystem::path& resource_root);
// The same, staged into a replacement instead of written.
std::filesystem::path stage_text_report_of(FileReplacement& replacement, const std::filesystem::path& root,
                                           const ReportContent& content, const std::vector<std::string>& feed_errors);
std::filesystem::path stage_html_report_of(FileReplacement& replacement, const std::filesystem::path& root,
                                           const ReportContent& content, const std::vector<std::string>& feed_errors,
                                           const std::filesystem::path& resource_root);

}  // namespace tessholm::detail
