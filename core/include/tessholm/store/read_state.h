// The read state data/read_state.json in the program folder: the ids of the
// articles the reader has read. An article of the store whose id is not
// listed is unread. Only the window changes it; a fetch run creates it when
// it is missing, so that what the run adds is unread.
#pragma once

#include "tessholm/files/file_error.h"
#include "tessholm/records.h"

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

namespace tessholm {

std::filesystem::path read_state_path(const std::filesystem::path& root);

struct ReadStateLoad {
    std::unordered_set<std::string> read_ids;
    // Where an unusable file was kept; empty when the file was usable or missing.
    std::filesystem::path kept_copy;
    // Why the file was unusable ("kein gültiges JSON in Zeile 3"); empty when it was usable or missing.
    std::string problem;
    // Why a file that was missing or unusable could not be written anew; empty when it could.
    std::string write_problem;
};

// The read state at root. When the file is missing or unusable, every one of
// the records counts as read and the file is written so, an unusable one
// first kept aside. Never throws for a file problem: what went wrong is in
// the result.
ReadStateLoad load_read_state(const std::filesystem::path& root, const std::vector<ArticleRecord>& records);

// Writes the ids, sorted, as the whole file. Throws FileError.
void save_read_state(const std::filesystem::path& root, std::vector<std::string> read_ids);

// For a run about to add records to the store: when there is no read state
// yet, the records it starts from count as read. Throws FileError.
void seed_read_state_if_missing(const std::filesystem::path& root, const std::vector<ArticleRecord>& records);

// What the user is told about an unusable read state, in German.
std::string damaged_read_state_notice(const ReadStateLoad& load);

}  // namespace tessholm
