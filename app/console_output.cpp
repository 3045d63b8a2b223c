#include "console_output.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#else
#include <unistd.h>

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

// Hands the whole text to write_some, which may take only a part each time;
// gives up when it fails or takes nothing.
template <typename Text, typename WriteSome>
void write_all(const Text& text, WriteSome write_some) {
    for (std::size_t done = 0; done < text.size();) {
        DWORD written = 0;
        if (!write_some(text.data() + done, static_cast<DWORD>(text.size() - done), &written) || written == 0) return;
        done += written;
    }
}

void write_to(DWORD which, std::string_view utf8) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring text = utf16(utf8);
        write_all(text, [handle](const wchar_t* units, DWORD count, DWORD* written) {
            return WriteConsoleW(handle, units, count, written, nullptr) != 0;
        });
        return;
    }
    // Bytes as they are: no conversion of line ends or code pages.
    write_all(utf8, [handle](const char* bytes, DWORD count, DWORD* written) {
        return WriteFile(handle, bytes, count, written, nullptr) != 0;
    });
}
#endif

}  // namespace

void print_output(std::string_view utf8) {
#ifdef _WIN32
    write_to(STD_OUTPUT_HANDLE, utf8);
#else
    // Flushed at once: a line such as the note that the run waits must not sit in a pipe's buffer.
    std::cout << utf8 << std::flush;
#endif
}

void print_error(std::string_view utf8) {
#ifdef _WIN32
    write_to(STD_ERROR_HANDLE, utf8);
#else
    std::cerr << utf8;
#endif
}

bool output_is_terminal() {
#ifdef _WIN32
    DWORD mode = 0;
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

}  // namespace tessholm
