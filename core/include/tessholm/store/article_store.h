// The article store data/articles.json in the program folder: every analysed
// article, newest first. Reading never fails; writing throws FileError.
#pragma once

#include "tessholm/files/file_error.h"
#include "tessholm/files/file_replacement.h"
#include "tessholm/json/json.h"
#include "tessholm/records.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessholm {

std::filesystem::path store_path(const std::filesystem::path& root);

// The usable records of root/data/articles.json in file order, categories
// recomputed from title and summary. A record is usable when it is an object
// with all sixteen members, each of its field's type (a whole number written
// as 20.0 counts as 20); members beyond those are carried along in
// extra_members. Anything else is skipped here and kept by the next save.
std::vector<ArticleRecord> load_records(const std::filesystem::path& root);

// The categories a record has once loaded from the store: those of its title
// and summary under the current category table, whatever was stored.
std::vector<std::string> loaded_categories(const ArticleRecord& record);

// A store file that a save found damaged and kept as a copy beside it before
// replacing it.
struct DamagedStore {
    std::filesystem::path kept_copy;
    // Why the file as a whole was unusable ("kein gültiges JSON in Zeile 3");
    // empty when it was a list of which only some entries were unusable.
    std::string file_problem;
    std::size_t unusable_entries = 0;
};

// What the user is told about a damaged store, in German.
std::string damaged_store_notice(const DamagedStore& damage);

// Writes all records as root/data/articles.json. An existing file that is
// unusable, or of which any entry is, is first kept aside as a copy; that is
// returned. Throws FileError.
std::optional<DamagedStore> save_records(const std::filesystem::path& root, const std::vector<ArticleRecord>& records);

// The store as a fetch run loads it: the records as load_records gives them
// and, when the file or any of its entries was unusable, what the run's save
// must keep aside (kept_copy still empty).
struct LoadedStore {
    std::vector<ArticleRecord> records;
    std::optional<DamagedStore> damage;
};
LoadedStore load_store(const std::filesystem::path& root);

// Stages all records as root/data/articles.json into the replacement, for a
// caller that holds the folder lock since load_store gave it damage_at_load:
// the file is then still as loaded, so it is not read again. A damaged file
// is kept aside at once; that is returned.
std::optional<DamagedStore> stage_records(FileReplacement& replacement, const std::filesystem::path& root,
                                          const std::vector<ArticleRecord>& records,
                                          const std::optional<DamagedStore>& damage_at_load);

// The JSON form of one record: sixteen members in field order, then its extra members.
Json record_to_json(const ArticleRecord& record);

}  // namespace tessholm
