// data/read_state.json: {"read_ids": [...]}, the ids sorted.
#include "tessholm/store/read_state.h"
#include "tessholm/files/path_text.h"
#include "tessholm/files/unusable_file.h"
#include "tessholm/json/json_file.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace tessholm {
namespace fs = std::filesystem;

namespace {

constexpr const char* READ_IDS_MEMBER = "read_ids";

// The ids of a usable file's value; none when it is not an object whose
// read_ids is a list of texts.
std::optional<std::unordered_set<std::string>> read_ids_of(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto member = value.find(READ_IDS_MEMBER);
    if (member == value.end() || !member->is_array()) return std::nullopt;
    std::unordered_set<std::string> ids;
    ids.reserve(member->size());
    for (const Json& id : *member) {
        // One element that is no text makes the whole list unusable, instead of being skipped.
        if (!id.is_string()) return std::nullopt;
        ids.insert(id.get<std::string>());
    }
    return ids;
}

std::vector<std::string> ids_of(const std::vector<ArticleRecord>& records) {
    std::vector<std::string> ids;
    ids.reserve(records.size());
    for (const ArticleRecord& record : records) ids.push_back(record.record_id);
    return ids;
}

}  // namespace

fs::path read_state_path(const fs::path& root) { return root / "data" / "read_state.json"; }

// A usable file is returned as it is. Otherwise all given records count as read and that state is
// written at once, so the next load finds a file. Only a file that exists but is unusable sets
// problem; a missing one is normal.
ReadStateLoad load_read_state(const fs::path& root, const std::vector<ArticleRecord>& records) {
    const fs::path path = read_state_path(root);
    ReadStateLoad load;
    JsonFileReading file = read_json_file_checked(path);
    if (file.exists) {
        if (file.value)
            if (auto ids = read_ids_of(*file.value)) {
                load.read_ids = std::move(*ids);
                return load;
            }
        // Valid JSON of the wrong shape brings no problem text of its own, so it gets one here.
        load.problem = file.problem.empty() ? "keine Liste gelesener Artikel" : std::move(file.problem);
    }
    // Without a usable file, what the store holds counts as read.
    std::vector<std::string> ids = ids_of(records);
    // Copied rather than moved, because the same ids are saved below.
    load.read_ids.insert(ids.begin(), ids.end());
    try {
        // Must precede the save, which replaces the file. If keeping it aside throws, the save is
        // skipped and the old file stays.
        if (file.exists) load.kept_copy = keep_unusable_file_aside(path);
        save_read_state(root, std::move(ids));
    } catch (const FileError& error) {
        // read_ids is already filled, so the caller can work on even when nothing could be
        // written.
        load.write_problem = error.what();
    }
    return load;
}

void save_read_state(const fs::path& root, std::vector<std::string> read_ids) {
    // The ids may come from an unordered set; sorting makes equal sets give equal files.
    std::sort(read_ids.begin(), read_ids.end());
    Json value = Json::object();
    value[READ_IDS_MEMBER] = std::move(read_ids);
    save_json(read_state_path(root), value);
}

void seed_read_state_if_missing(const fs::path& root, const std::vector<ArticleRecord>& records) {
    std::error_code error;
    // An error while looking counts as present, so a file that may exist is not overwritten.
    if (fs::exists(read_state_path(root), error) || error) return;
    save_read_state(root, ids_of(records));
}

std::string damaged_read_state_notice(const ReadStateLoad& load) {
    // Also empty for a missing file, which is no damage.
    if (load.problem.empty()) return {};
    std::string notice = "Der Lesestand war unbrauchbar (" + load.problem + ")";
    // Empty when the file could not be kept aside; the notice then names no copy.
    if (!load.kept_copy.empty())
        notice += "; die alte Datei liegt als " + path_to_utf8(load.kept_copy.filename()) + " bereit";
    return notice + ". Alle Artikel gelten als gelesen.";
}

}  // namespace tessholm
