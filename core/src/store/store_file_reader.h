// Reading data/articles.json in one pass, straight into records.
#pragma once

#include "tessholm/files/file_reading.h"
#include "tessholm/records.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessholm::store_detail {

struct StoreFileReading {
    bool exists = false;
    // Why the file as a whole is unusable (no JSON, no list); empty otherwise.
    std::string file_problem;
    // The usable entries in file order (when asked for), without categories:
    // the stored ones are checked, not kept.
    std::vector<ArticleRecord> records;
    std::size_t unusable_entries = 0;
};

enum class StoreReading {
    records,  // build the usable records
    check,    // only find what is unusable
};

// How the file is read. Smaller sizes than these only serve the fuzz target,
// which so reaches the pieces' borders and the two-part reading with small files.
struct StorePieceSizes {
    std::size_t piece_bytes = FILE_PIECE_SIZE;
    // Below this file size, or with one core, one thread reads the whole file.
    std::uintmax_t two_parts_from = std::uintmax_t{1} << 20;
};

// An entry is usable when it is an object with all sixteen members, each of
// its field's kind (a whole number written as 20.0 counts as 20); further
// members are carried along in extra_members. A repeated member name counts
// with its last value, at its first position.
StoreFileReading read_store_file(const std::filesystem::path& path, StoreReading reading,
                                 const StorePieceSizes& sizes = {});

}  // namespace tessholm::store_detail
