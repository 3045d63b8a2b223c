// The article store data/articles.json in the program folder: every analysed
// article, newest first. Reading never fails; writing throws FileError.
#pragma once

#include "tessholm/json/files.h"
#include "tessholm/json/json.h"
#include "tessholm/records.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessholm {

std::filesystem::path store_path(const std::filesystem::path& root);

// The usable records of root/data/articles.json in file order, categories
// recomputed from title and summary.
std::vector<ArticleRecord> load_records(const std::filesystem::path& root);

// The categories a record has once loaded from the store: those of its title
// and summary under the current category table, whatever was stored.
std::vector<std::string> loaded_categories(const ArticleRecord& record);

// Writes all records as root/data/articles.json; an existing file that could
// not be used is first kept aside. Throws FileError.
void save_records(const std::filesystem::path& root, const std::vector<ArticleRecord>& records);
// The same, staged into the replacement instead of written.
void stage_records(FileReplacement& replacement, const std::filesystem::path& root,
                   const std::vector<ArticleRecord>& records);

// The JSON form of one record: sixteen members in field order.
Json record_to_json(const ArticleRecord& record);

}  // namespace tessholm
