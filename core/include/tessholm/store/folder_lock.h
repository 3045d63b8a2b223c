// An operating-system file lock that serialises fetch runs of several
// processes on one program folder. The system releases it when the process
// ends, also when it dies.
#pragma once

#include "tessholm/net/stop_signal.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace tessholm {

// How long a fetch run waits for a run of another process to finish.
inline constexpr std::chrono::seconds FOLDER_LOCK_WAIT_LIMIT = std::chrono::minutes(10);

// The lock file of the program folder root, beside the store.
std::filesystem::path folder_lock_path(const std::filesystem::path& root);

struct FolderLockWait {
    std::chrono::milliseconds limit = FOLDER_LOCK_WAIT_LIMIT;
    // Once set, the wait ends within a retry interval (FolderLockWaitStopped):
    // a user who stops a waiting run need not wait for the other run.
    const StopSignal* stop = nullptr;
    // Told true when the lock is found taken and the wait begins, and false
    // when the lock is then obtained; not told anything when it is free at once.
    std::function<void(bool waiting)> on_waiting;
};

// The lock stayed taken for the whole wait; what() is the German message.
class FolderLockTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The stop signal was set while the lock was held elsewhere; the lock was never
// held, so nothing was read or written. what() is the German message.
class FolderLockWaitStopped : public std::runtime_error {
public:
    FolderLockWaitStopped();
};

class FolderLock {
public:
    // Holds the lock on the file at path once it returns; creates the file and
    // its folder when missing. Throws FileError when the file cannot be opened
    // or locked, FolderLockTimeout when another process holds it beyond the wait's limit,
    // FolderLockWaitStopped when the wait's stop signal is set while it waits.
    explicit FolderLock(const std::filesystem::path& lock_file, const FolderLockWait& wait = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    // True when the lock was obtained, false when it is held elsewhere.
    bool try_lock();
    void close();

    std::filesystem::path path_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace tessholm
