#include "console_output.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#else
#include <iostream>
#endif

namespace tessholm {

namespace {

#ifdef _WIN32
std::wstring utf16(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

void write_to(DWORD which, std::string_view utf8) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring text = utf16(utf8);
        for (std::size_t done = 0; done < text.size();) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr) ||
                written == 0)
                return;
            done += written;
        }
        return;
    }
    // Bytes as they are: no conversion of line ends or code pages.
    for (std::size_t done = 0; done < utf8.size();) {
        DWORD written = 0;
        if (!WriteFile(handle, utf8.data() + done, static_cast<DWORD>(utf8.size() - done), &written, nullptr) ||
            written == 0)
            return;
        done += written;
    }
}
#endif

}  // namespace

void print_output(std::string_view utf8) {
#ifdef _WIN32
    write_to(STD_OUTPUT_HANDLE, utf8);
#else
    std::cout << utf8;
#endif
}

void print_error(std::string_view utf8) {
#ifdef _WIN32
    write_to(STD_ERROR_HANDLE, utf8);
#else
    std::cerr << utf8;
#endif
}

}  // namespace tessholm
