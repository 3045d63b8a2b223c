// The articles the reader has read, as the window keeps them: in memory on
// the window thread, written to data/read_state.json by a thread of its own,
// so that marking many articles never waits for the disk. Each write takes
// the latest state; writes asked for while one is under way collapse into one.
#pragma once

#include "tessholm/record_index.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tessholm {

class ReadMarks {
public:
    // on_write_failure gets the German reason of a failed write, on the
    // writing thread; the marks in memory stay as they are.
    ReadMarks(std::filesystem::path root, std::function<void(const std::string&)> on_write_failure);
    // Completes the write of the latest state.
    ~ReadMarks();
    ReadMarks(const ReadMarks&) = delete;
    ReadMarks& operator=(const ReadMarks&) = delete;

    // Takes the state read from the file; marks made before it came stay
    // read, and a write they asked for happens now.
    void take_loaded(std::unordered_set<std::string> read_ids, const RecordIndex& store);
    bool loaded() const { return loaded_; }
    bool is_read(const std::string& id) const { return read_.contains(id); }

    void mark_read(const std::vector<std::string>& ids);
    void mark_unread(const std::vector<std::string>& ids);
    // Writes the read ids of the store's records in the background; ids of
    // articles no longer stored are dropped. Before the file was read, the
    // write waits for take_loaded.
    void save(const RecordIndex& store);

private:
    void _write_loop();

    std::unordered_set<std::string> read_;
    bool loaded_ = false;
    bool save_waiting_ = false;  // a save was asked for before the file was read

    std::filesystem::path root_;
    std::function<void(const std::string&)> on_write_failure_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::vector<std::string>> pending_;  // the latest state not yet written
    bool closing_ = false;
    std::thread writer_;
};

}  // namespace tessholm
