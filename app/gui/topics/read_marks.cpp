#include "topics/read_marks.h"

#include "tessholm/files/file_error.h"
#include "tessholm/store/read_state.h"

#include <exception>
#include <utility>

namespace tessholm {

ReadMarks::ReadMarks(std::filesystem::path root, std::function<void(const std::string&)> on_write_failure)
    : root_(std::move(root)), on_write_failure_(std::move(on_write_failure)), writer_([this] { _write_loop(); }) {}

ReadMarks::~ReadMarks() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void ReadMarks::take_loaded(std::unordered_set<std::string> read_ids, const RecordIndex& store) {
    read_ids.merge(read_);
    read_ = std::move(read_ids);
    loaded_ = true;
    if (std::exchange(save_waiting_, false)) save(store);
}

void ReadMarks::mark_read(const std::vector<std::string>& ids) { read_.insert(ids.begin(), ids.end()); }

void ReadMarks::mark_unread(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) read_.erase(id);
}

void ReadMarks::save(const RecordIndex& store) {
    if (!loaded_) {
        save_waiting_ = true;  // a write now would lose what the file holds
        return;
    }
    std::vector<std::string> ids;
    ids.reserve(read_.size());
    for (const std::string& id : read_)
        if (store.find(id) != nullptr) ids.push_back(id);
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(ids);
    }
    wake_.notify_one();
}

void ReadMarks::_write_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || closing_; });
        if (!pending_) return;  // closing with everything written
        std::vector<std::string> ids = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        try {
            save_read_state(root_, std::move(ids));
        } catch (const std::exception& failure) {
            on_write_failure_(failure.what());
        }
        lock.lock();
    }
}

}  // namespace tessholm
