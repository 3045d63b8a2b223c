/*
 * Holds an exclusive system lock on a lock file for as long as a FolderLock object lives. The
 * constructor creates the folder and the file where needed, tries the lock without blocking, and
 * then retries until it succeeds, a stop is requested or the limit has passed. Every failure
 * leaves it as an exception, so an object that exists holds the lock. The lock belongs to the open
 * handle and not to the file's existence: the file stays behind, and a leftover one blocks nobody.
 */
#include "tessholm/store/folder_lock.h"

#include "tessholm/files/file_error.h"
#include "tessholm/files/path_text.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tessholm {
namespace fs = std::filesystem;

namespace {

// How often a waiting run tries the lock again and looks whether it is to stop.
constexpr std::chrono::milliseconds RETRY_INTERVAL{100};

// "10 Minuten" for whole minutes, else the seconds begun.
std::string wait_text(std::chrono::milliseconds limit) {
    const auto count = limit.count();
    // 600000 ms give "10 Minuten"; zero is kept out here and becomes "0 Sekunden" below.
    if (count > 0 && count % 60000 == 0) {
        return count == 60000 ? "1 Minute" : std::to_string(count / 60000) + " Minuten";
    }
    // Rounds up: 1500 ms become (1500 + 999) / 1000 = 2 seconds.
    const auto seconds = (count + 999) / 1000;
    return seconds == 1 ? "1 Sekunde" : std::to_string(seconds) + " Sekunden";
}

}  // namespace

FolderLockWaitStopped::FolderLockWaitStopped()
    : std::runtime_error("Abgebrochen, bevor der Abruf begann; Artikelspeicher und Berichte unverändert.") {}

fs::path folder_lock_path(const fs::path& root) { return root / "data" / "articles.lock"; }

FolderLock::FolderLock(const fs::path& lock_file, const FolderLockWait& wait) : path_(lock_file) {
    std::error_code error;
    fs::create_directories(lock_file.parent_path(), error);
    if (error)
        throw FileError("Der Ordner " + path_to_utf8(lock_file.parent_path()) + " konnte nicht angelegt werden: " +
                        describe_system_error(error.default_error_condition().value()));
#ifdef _WIN32
    // Sharing lets a second run open the file too and then wait for the lock; without it, its
    // opening would fail at once.
    HANDLE handle = CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw FileError("Die Sperrdatei " + path_to_utf8(lock_file) + " konnte nicht geöffnet werden.");
    handle_ = handle;
#else
    // O_CLOEXEC keeps the descriptor out of programs started by this one, which would otherwise go
    // on holding the lock.
    fd_ = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw FileError("Die Sperrdatei " + path_to_utf8(lock_file) +
                        " konnte nicht geöffnet werden: " + describe_system_error(errno));
#endif
    // The destructor does not run for an object whose constructor throws, so the handle must be
    // closed here.
    try {
        if (try_lock()) return;
        // Trying again now and then instead of one blocking call keeps the wait bounded on every system.
        if (wait.on_waiting) wait.on_waiting(true);
        const auto deadline = std::chrono::steady_clock::now() + wait.limit;
        for (;;) {
            // Looked at before the deadline, so a stop wins when both have come.
            if (wait.stop != nullptr && wait.stop->stop_requested()) throw FolderLockWaitStopped();
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
                throw FolderLockTimeout("Ein anderer Abruf läuft noch nach " + wait_text(wait.limit) +
                                        " Wartezeit; dieser Abruf wurde abgebrochen. Bitte später erneut versuchen.");
            // The last sleep is cut to the time left: a limit of 250 ms sleeps about 100, 100 and
            // 50 ms, with one more try after each.
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(RETRY_INTERVAL, deadline - now));
            if (try_lock()) break;
        }
        // Reported only once the lock is held; a timeout or a stop ends the wait by its exception
        // alone.
        if (wait.on_waiting) wait.on_waiting(false);
    } catch (...) {
        close();
        throw;
    }
}

FolderLock::~FolderLock() { close(); }

// False means that the lock is held elsewhere and waiting may help; any other failure throws.
bool FolderLock::try_lock() {
#ifdef _WIN32
    OVERLAPPED whole_file{};
    if (LockFileEx(static_cast<HANDLE>(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &whole_file))
        return true;
    const DWORD failure = GetLastError();
    if (failure == ERROR_LOCK_VIOLATION || failure == ERROR_SHARING_VIOLATION) return false;
    throw FileError("Die Sperrdatei " + path_to_utf8(path_) + " konnte nicht gesperrt werden.");
#else
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
        // A signal interrupted the call, which says nothing about the lock: try again at once.
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        throw FileError("Die Sperrdatei " + path_to_utf8(path_) +
                        " konnte nicht gesperrt werden: " + describe_system_error(errno));
    }
#endif
}

void FolderLock::close() {
#ifdef _WIN32
    CloseHandle(static_cast<HANDLE>(handle_));  // releases the lock
#else
    ::close(fd_);  // releases the lock
#endif
}

}  // namespace tessholm
