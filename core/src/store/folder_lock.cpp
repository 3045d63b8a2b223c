#include "tessholm/store/folder_lock.h"

#include "tessholm/json/files.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tessholm {
namespace fs = std::filesystem;

FolderLock::FolderLock(const fs::path& lock_file) {
    std::error_code error;
    fs::create_directories(lock_file.parent_path(), error);
    if (error)
        throw FileError("Der Ordner " + path_to_utf8(lock_file.parent_path()) + " konnte nicht angelegt werden: " +
                        describe_system_error(error.default_error_condition().value()));
#ifdef _WIN32
    HANDLE handle = CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw FileError("Die Sperrdatei " + path_to_utf8(lock_file) + " konnte nicht geöffnet werden.");
    OVERLAPPED whole_file{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole_file)) {
        CloseHandle(handle);
        throw FileError("Die Sperrdatei " + path_to_utf8(lock_file) + " konnte nicht gesperrt werden.");
    }
    handle_ = handle;
#else
    fd_ = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw FileError("Die Sperrdatei " + path_to_utf8(lock_file) +
                        " konnte nicht geöffnet werden: " + describe_system_error(errno));
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        int failure = errno;
        ::close(fd_);
        throw FileError("Die Sperrdatei " + path_to_utf8(lock_file) +
                        " konnte nicht gesperrt werden: " + describe_system_error(failure));
    }
#endif
}

FolderLock::~FolderLock() {
#ifdef _WIN32
    CloseHandle(static_cast<HANDLE>(handle_));
#else
    ::close(fd_);  // releases the lock
#endif
}

}  // namespace tessholm
