// An operating-system file lock that serialises fetch runs of several
// processes on one program folder. The system releases it when the process
// ends, also when it dies.
#pragma once

#include <filesystem>

namespace tessholm {

class FolderLock {
public:
    // Blocks until the lock on the file at path is held; creates the file and
    // its folder when missing. Throws FileError when the file cannot be opened.
    explicit FolderLock(const std::filesystem::path& lock_file);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace tessholm
