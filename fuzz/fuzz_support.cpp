// Checks and scratch files shared by the fuzz targets.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tessholm::fuzz {
namespace fs = std::filesystem;

namespace {

// mkdtemp fills in the six X of the pattern in place, so it needs a writable string; what is
// returned names the folder it has just created.
fs::path make_scratch_folder() {
    std::string pattern = (fs::temp_directory_path() / "tessholm-fuzz-XXXXXX").string();
    // Without a folder of its own a target could not write its input anywhere, so this ends the
    // process.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

void remove_scratch_folder() {
    std::error_code ignored;
    fs::remove_all(scratch_folder(), ignored);
}

}  // namespace

void require(bool condition, std::string_view what) {
    if (condition) return;
    // The text need not end in a null byte, so its length goes along as the precision, which
    // printf wants as an int.
    std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

bool is_one_clean_line(std::string_view text) {
    // Has to come first: front() and back() are undefined on an empty text.
    if (text.empty()) return true;
    if (text.front() == ' ' || text.back() == ' ') return false;
    if (text.find_first_of("\t\n\r\f\v") != std::string_view::npos) return false;
    return text.find("  ") == std::string_view::npos;
}

const fs::path& scratch_folder() {
    static const fs::path folder = [] {
        fs::path made = make_scratch_folder();
        std::atexit(remove_scratch_folder);
        return made;
    }();
    return folder;
}

void write_bytes(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings a failed write to light now; the stream's destructor would swallow it.
    require(static_cast<bool>(out.flush()), "the fuzz input could be written to its file");
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    require(static_cast<bool>(in), "a file the target wrote can be read");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tessholm::fuzz
