// Conversions between our UTF-8 texts and paths and Qt's strings.
#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace tessholm {

inline QString to_qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QString path_to_qstring(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

inline std::string to_utf8(const QString& text) { return text.toStdString(); }

}  // namespace tessholm
