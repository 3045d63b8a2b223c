// Atomic replacement of files: a temporary file beside the target, flushed to
// the disk, renamed over it.
#include "tessholm/files/file_replacement.h"
#include "tessholm/files/path_text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tessholm {
namespace fs = std::filesystem;

namespace {

// Writes the pieces the producer gives and flushes them to the disk, so that
// the rename that follows never exposes a file whose content is still in flight.
void write_and_sync(const fs::path& path, const ContentProducer& produce, const fs::path& target) {
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"wbx");
    if (!file)
        throw FileError("Die Datei " + path_to_utf8(target) +
                        " konnte nicht angelegt werden: " + describe_system_error(errno));
    bool ok = true;
    int error = 0;
    produce([&](std::string_view piece) {
        if (ok && std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) {
            ok = false;
            error = errno;
        }
    });
    if (ok && (std::fflush(file) != 0 || _commit(_fileno(file)) != 0)) {
        ok = false;
        error = errno;
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
#else
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw FileError("Die Datei " + path_to_utf8(target) +
                        " konnte nicht angelegt werden: " + describe_system_error(errno));
    bool ok = true;
    int error = 0;
    produce([&](std::string_view piece) {
        const char* data = piece.data();
        std::size_t left = piece.size();
        while (ok && left > 0) {
            ssize_t written = ::write(fd, data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                ok = false;
                error = errno;
                break;
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    });
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
#endif
    if (!ok) {
        std::error_code ignored;
        fs::remove(path, ignored);
        throw FileError("Die Datei " + path_to_utf8(target) +
                        " konnte nicht geschrieben werden: " + describe_system_error(error));
    }
}

ContentProducer whole(std::string_view content) {
    return [content](const ContentPiece& write) { write(content); };
}

// The temporary file beside path is named path + TEMPORARY_MARK + "<digits>-<digits>".
constexpr std::string_view TEMPORARY_MARK = ".tmp-";

bool is_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name beside path that no other file has: path + TEMPORARY_MARK + "<digits>-<digits>".
fs::path unique_temporary_path(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    fs::path temporary = path;
    temporary += std::string(TEMPORARY_MARK) +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                 std::to_string(counter.fetch_add(1));
    return temporary;
}

// Creates the target's folder and writes the content into a fresh temporary file beside the target (same file
// system, so the rename is atomic); returns the temporary file.
fs::path write_temporary(const fs::path& path, const ContentProducer& content) {
    std::error_code error;
    fs::path folder = path.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, error);
        if (error)
            throw FileError("Der Ordner " + path_to_utf8(folder) +
                            " konnte nicht angelegt werden: " + describe_system_error(error));
    }
    const fs::path temporary = unique_temporary_path(path);
    write_and_sync(temporary, content, path);
    return temporary;
}

// Renames the temporary file over the target. On Windows a target that another program holds open without
// delete sharing refuses, so it tries again until the limit; a POSIX rename never waits on other programs.
void replace(const fs::path& temporary, const fs::path& target, std::chrono::milliseconds retry_limit) {
    std::error_code error;
    fs::rename(temporary, target, error);
#ifdef _WIN32
    const auto deadline = std::chrono::steady_clock::now() + retry_limit;
    while (error && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fs::rename(temporary, target, error);
    }
#else
    (void)retry_limit;
#endif
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw FileError("Die Datei " + path_to_utf8(target) +
                        " konnte nicht ersetzt werden: " + describe_system_error(error));
    }
}

// Keeps the file's present content beside it under a temporary name: a
// second link to it where the file system allows one, else a copy. Empty when
// there is no regular file or it cannot be kept.
std::optional<fs::path> keep_previous_content(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    fs::path kept = unique_temporary_path(path);
    fs::create_hard_link(path, kept, error);
    if (!error) return kept;
    fs::remove(kept, error);
    if (fs::copy_file(path, kept, error) && !error) return kept;
    fs::remove(kept, error);
    return std::nullopt;
}

}  // namespace

void write_file_atomically(const fs::path& path, std::string_view content, std::chrono::milliseconds retry_limit) {
    replace(write_temporary(path, whole(content)), path, retry_limit);
}

void write_file_atomically(const fs::path& path, const ContentProducer& content,
                           std::chrono::milliseconds retry_limit) {
    replace(write_temporary(path, content), path, retry_limit);
}

FileReplacement::FileReplacement(std::chrono::milliseconds retry_limit) : retry_limit_(retry_limit) {}

FileReplacement::~FileReplacement() {
    for (const Staged& file : staged_) {
        std::error_code ignored;
        fs::remove(file.temporary, ignored);
    }
}

void FileReplacement::stage(const fs::path& path, std::string_view content) {
    staged_.push_back({path, write_temporary(path, whole(content))});
}

void FileReplacement::stage_pieces(const fs::path& path, const ContentProducer& content) {
    staged_.push_back({path, write_temporary(path, content)});
}

void FileReplacement::take_over(FileReplacement& other) {
    staged_.insert(staged_.end(), other.staged_.begin(), other.staged_.end());
    other.staged_.clear();
}

void FileReplacement::commit() {
    // The previous content of each target replaced so far, kept beside it
    // (not in memory: the store is tens of megabytes); none for a target that
    // did not exist or could not be kept.
    std::vector<std::optional<fs::path>> previous;
    auto remove_kept = [&] {
        for (const auto& kept : previous) {
            std::error_code ignored;
            if (kept) fs::remove(*kept, ignored);
        }
    };
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        try {
            previous.push_back(keep_previous_content(staged_[i].target));
            replace(staged_[i].temporary, staged_[i].target, retry_limit_);
        } catch (const FileError&) {
            for (std::size_t j = i; j-- > 0;) {
                std::error_code ignored;
                if (previous[j]) {
                    try {
                        replace(*previous[j], staged_[j].target, retry_limit_);
                        previous[j].reset();
                    } catch (const FileError&) {
                        // The first failure is the one to report.
                    }
                } else {
                    fs::remove(staged_[j].target, ignored);
                }
            }
            remove_kept();
            staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            throw;
        }
    }
    remove_kept();
    staged_.clear();
}

void remove_leftover_temporaries(const fs::path& path) {
    const std::string prefix = path_to_utf8(path.filename()) + std::string(TEMPORARY_MARK);
    std::error_code error;
    for (fs::directory_iterator entry(path.parent_path(), error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = path_to_utf8(entry->path().filename());
        if (!name.starts_with(prefix)) continue;
        const std::string_view unique = std::string_view(name).substr(prefix.size());
        const std::size_t dash = unique.find('-');
        if (dash == std::string_view::npos || !is_digits(unique.substr(0, dash)) || !is_digits(unique.substr(dash + 1)))
            continue;
        std::error_code ignored;
        if (entry->symlink_status(ignored).type() == fs::file_type::regular) fs::remove(entry->path(), ignored);
    }
}

}  // namespace tessholm
