/*
 * Gives tests a folder of their own and simple whole-file reading and writing. The constructor
 * makes the folder and the destructor deletes it, so paths taken from the object are of use during
 * its lifetime. Writing reports failure by an exception, whereas reading answers with an empty
 * string.
 */
#include "temp_folder.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>

namespace tessholm::test {
namespace fs = std::filesystem;

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The random number separates processes running at once, and the counter separates folders
        // within one process.
        auto name = "tessholm-test-" + std::to_string(random()) + "-" + std::to_string(counter++);
        fs::path candidate = fs::temp_directory_path() / name;
        // False means the name is already taken, so another one is tried; other errors throw.
        if (fs::create_directory(candidate)) {
            // Resolves symbolic links in the temporary path, so that comparisons with resolved
            // paths hold.
            path_ = fs::canonical(candidate);
            return;
        }
    }
    throw std::runtime_error("no temporary folder");
}

TempFolder::~TempFolder() {
    // The overloads taking an error code are used because an exception leaving a destructor would
    // end the process.
    std::error_code error;
    // Folders made read-only by a test must become writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path_, error);
}

void write_file(const fs::path& path, std::string_view content) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // A failed open leaves the stream in a failed state too, so this one test covers opening and
    // writing.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tessholm::test
