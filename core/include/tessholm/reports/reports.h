// The two reports in the program folder: "report.html", a self-contained web
// page with a logo beside it, and "report.txt", the same topics as plain text.
// Both are replaced as a whole at each call; writing them is the caller's to
// serialise (never two report writes at the same time).
#pragma once

#include "tessholm/files/file_error.h"
#include "tessholm/files/file_replacement.h"
#include "tessholm/records.h"
#include "tessholm/topics/topics.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

inline constexpr std::string_view HTML_REPORT_FILE_NAME = "report.html";
inline constexpr std::string_view TEXT_REPORT_FILE_NAME = "report.txt";
// The logo, relative to the program folder and to the resource folder.
inline constexpr std::string_view REPORT_LOGO_PATH = "assets/tessholm_alert_logo.svg";

// Writes root/report.html listing every topic as a card (topics with new
// articles first), the feed errors at the top and an appendix of all links,
// and then root/report.txt from the same records and errors. Copies the packaged logo
// from resource_root into root once when root lacks it; a missing packaged
// logo is no failure (an empty resource_root has none). Only http and https
// addresses become links; any other address is shown as text. Returns the path
// of report.html. Throws FileError; when the logo copy fails, nothing is
// written, and when report.html fails, report.txt stays as it was.
std::filesystem::path write_html_report(const std::filesystem::path& root, const std::vector<ArticleRecord>& records,
                                        const std::vector<std::string>& feed_errors = {},
                                        const RecordIdSet& new_ids = {},
                                        const std::filesystem::path& resource_root = {});

// Writes root/report.txt: the feed errors after the heading, an overview of
// the topics in report order and an appendix of their links; texts are
// written unchanged. Returns its path. Throws FileError.
std::filesystem::path write_text_report(const std::filesystem::path& root, const std::vector<ArticleRecord>& records,
                                        const RecordIdSet& new_ids = {},
                                        const std::vector<std::string>& feed_errors = {});

struct ReportPaths {
    std::filesystem::path html;
    std::filesystem::path text;
};

// Both reports as write_html_report makes them (the logo copied at once),
// staged into the replacement instead of written, for a run that replaces
// them together with other files. The topics are those that
// build_topic_groups made of the records with the run's new ids.
ReportPaths stage_reports(FileReplacement& replacement, const std::filesystem::path& root,
                          const std::vector<ArticleRecord>& records, const std::vector<TopicGroup>& topics,
                          const std::vector<std::string>& feed_errors = {},
                          const std::filesystem::path& resource_root = {});

}  // namespace tessholm
