// A fresh folder under the system's temporary folder, removed with its content
// when the object goes out of scope.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessholm::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes the bytes as the whole file, creating parent folders.
void write_file(const std::filesystem::path& path, std::string_view content);
// The whole file, or "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace tessholm::test
