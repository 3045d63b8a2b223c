// The Windows version resource compiles with the GNU resource compiler and
// carries the program's version, name and language.
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {
namespace fs = std::filesystem;
using tessholm::test::TempFolder;

std::string utf16le(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xff));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::uint32_t dword_at(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint16_t word_at(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// The value of a String entry of StringFileInfo: after the key's terminating
// zero, padding to 32 bits, then the zero-terminated UTF-16 value.
std::optional<std::u16string> string_value(const std::string& resource, std::u16string_view key) {
    std::string needle = utf16le(key) + std::string(2, '\0');
    std::size_t at = resource.find(needle);
    if (at == std::string::npos) return std::nullopt;
    at += needle.size();
    while (at % 4 != 0) at += 2;
    std::u16string value;
    for (; at + 1 < resource.size(); at += 2) {
        char16_t unit = word_at(resource, at);
        if (unit == 0) return value;
        value.push_back(unit);
    }
    return std::nullopt;
}

class VersionResource : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(std::string(TESSHOLM_WINDRES).empty())
            << "x86_64-w64-mingw32-windres is missing (Debian package binutils-mingw-w64-x86-64)";
        fs::path output = folder_ / "tessholm_alert.res";
        // The host's C preprocessor stands in for the MinGW compiler's.
        std::string command = std::string("\"") + TESSHOLM_WINDRES + "\" --preprocessor=cpp -O res -i \"" +
                              std::string(TESSHOLM_VERSION_RESOURCE) + "\" -o \"" + output.string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        resource_ = tessholm::test::read_file(output);
        ASSERT_FALSE(resource_.empty());
    }

    TempFolder folder_;
    std::string resource_;
};

TEST_F(VersionResource, fixed_file_info_holds_the_four_version_numbers) {
    const std::uint32_t numbers[] = {TESSHOLM_VERSION_NUMBERS};  // the project's version, e.g. 2026,8,22,2
    const std::string signature("\xbd\x04\xef\xfe", 4);
    std::size_t at = resource_.find(signature);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(dword_at(resource_, at + 8), (numbers[0] << 16) | numbers[1]);   // file version, high part
    EXPECT_EQ(dword_at(resource_, at + 12), (numbers[2] << 16) | numbers[3]);  // file version, low part
    EXPECT_EQ(dword_at(resource_, at + 16), (numbers[0] << 16) | numbers[1]);  // product version
    EXPECT_EQ(dword_at(resource_, at + 20), (numbers[2] << 16) | numbers[3]);
}

TEST_F(VersionResource, strings_name_the_version_and_the_product_with_its_en_dash) {
    const std::string version = TESSHOLM_VERSION;
    const std::u16string version16(version.begin(), version.end());  // digits and dots only
    EXPECT_EQ(string_value(resource_, u"FileVersion"), version16);
    EXPECT_EQ(string_value(resource_, u"ProductVersion"), version16);
    EXPECT_EQ(string_value(resource_, u"FileDescription"), u"Meldeboje \u2013 Tidenbrief");
    EXPECT_EQ(string_value(resource_, u"ProductName"), u"Meldeboje \u2013 Tidenbrief");
    EXPECT_NE(resource_.find(utf16le(u"040704b0")), std::string::npos);  // German, Unicode strings
}

TEST_F(VersionResource, language_is_german) {
    // Translation: language 0x0407, code page 1200.
    std::string translation = utf16le(u"Translation") + std::string(2, '\0');
    std::size_t at = resource_.find(translation);
    ASSERT_NE(at, std::string::npos);
    at += translation.size();
    while (at % 4 != 0) at += 2;
    EXPECT_EQ(word_at(resource_, at), 0x0407);
    EXPECT_EQ(word_at(resource_, at + 2), 1200);

    // The resource header of the version resource (type 16, name 1) names German too.
    const std::string type_and_name("\xff\xff\x10\x00\xff\xff\x01\x00", 8);
    std::size_t header = resource_.find(type_and_name);
    ASSERT_NE(header, std::string::npos);
    EXPECT_EQ(word_at(resource_, header + 8 + 4 + 2), 0x0407);  // after DataVersion and MemoryFlags
}

}  // namespace
