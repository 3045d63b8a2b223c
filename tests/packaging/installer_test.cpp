// The Windows installer as a user runs it, silently: installed for this user
// without admin rights, the installed program fetches our sample site from a
// loopback server, an install over it keeps the user's files, and the
// uninstaller removes the program and keeps those files unless told otherwise.
#include "loopback_http_server.h"
#include "program_runner.h"
#include "sample_site.h"
#include "temp_folder.h"
#include "tessholm/json/json.h"

#include <gtest/gtest.h>

#include <windows.h>
// after windows.h, which they need
#include <shlobj.h>
#include <tlhelp32.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {
namespace fs = std::filesystem;
using namespace tessholm::test;

const fs::path INSTALLER = TESSHOLM_INSTALLER;
constexpr bool WITH_WINDOW = TESSHOLM_INSTALLER_WITH_WINDOW;
constexpr wchar_t UNINSTALL_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tidenbrief";
// The files the program writes into its folder.
const char* const USER_FILES[] = {"config.json", "data/articles.json", "report.html", "report.txt"};

fs::path known_folder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &path))) return {};
    fs::path result(path);
    CoTaskMemFree(path);
    return result;
}

fs::path default_folder() { return known_folder(FOLDERID_LocalAppData) / "Programs" / "Tidenbrief"; }
fs::path shortcut() { return known_folder(FOLDERID_Programs) / L"Meldeboje \u2013 Tidenbrief.lnk"; }

std::optional<std::wstring> uninstall_entry(const wchar_t* name) {
    wchar_t value[1024];
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, UNINSTALL_KEY, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const char* name : USER_FILES) files[name] = read_file(folder / name);
    return files;
}

// The uninstaller copies itself into the temporary folder as Un.exe (Au_.exe
// in older NSIS versions), starts that copy and returns; waits until the copy
// has ended.
void wait_for_uninstaller_copy() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        bool running = false;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
            running =
                running || _wcsicmp(entry.szExeFile, L"Un.exe") == 0 || _wcsicmp(entry.szExeFile, L"Au_.exe") == 0;
        CloseHandle(snapshot);
        if (!running) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    FAIL() << "the uninstaller did not end";
}

// Runs an installer or uninstaller and returns its exit status (-1: it did
// not end in time). NSIS programs read their command line themselves and take
// no quoted switches; everything after "/D=" is the folder, unquoted. They
// print nothing, so they inherit no handles: a process that Wine starts on
// their behalf (its desktop) would otherwise hold a pipe of ours open.
int run_nsis_program(const fs::path& executable, const std::wstring& arguments) {
    std::wstring command_line = L"\"" + executable.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(executable.wstring().c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    DWORD exit_code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 300 * 1000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exit_code);
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exit_code);
}

void uninstall(const fs::path& folder, const std::wstring& arguments) {
    ASSERT_TRUE(fs::exists(folder / "uninstall.exe"));
    ASSERT_EQ(run_nsis_program(folder / "uninstall.exe", arguments), 0);
    wait_for_uninstaller_copy();
}

void expect_program_installed(const fs::path& folder) {
    for (const char* file : {"tessholm_alert.exe", "assets/tessholm_alert_logo.ico", "uninstall.exe"})
        EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
    EXPECT_EQ(fs::exists(folder / "Tidenbrief.exe"), WITH_WINDOW);
    EXPECT_EQ(fs::exists(folder / "tessholm_window.dll"), WITH_WINDOW);
    EXPECT_EQ(fs::exists(shortcut()), WITH_WINDOW);
    EXPECT_EQ(uninstall_entry(L"DisplayName"), L"Meldeboje \u2013 Tidenbrief");
    EXPECT_EQ(uninstall_entry(L"DisplayVersion"), wide(TESSHOLM_VERSION));
    EXPECT_EQ(uninstall_entry(L"InstallLocation"), folder.wstring());
    EXPECT_EQ(uninstall_entry(L"QuietUninstallString"), L"\"" + (folder / "uninstall.exe").wstring() + L"\" /S");
    auto version = run_program(folder / "tessholm_alert.exe", {"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.standard_output, std::string(TESSHOLM_VERSION) + "\n");
}

void expect_program_removed(const fs::path& folder) {
    for (const char* file : {"tessholm_alert.exe", "Tidenbrief.exe", "tessholm_window.dll", "assets", "uninstall.exe"})
        EXPECT_FALSE(fs::exists(folder / file)) << file;
    EXPECT_FALSE(fs::exists(shortcut()));
    EXPECT_FALSE(uninstall_entry(L"DisplayName").has_value());
}

struct Installer : ::testing::Test {
    // Nothing left of an earlier run: its entry would send the installer to its folder.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(INSTALLER)) << INSTALLER.string();
        RegDeleteTreeW(HKEY_CURRENT_USER, UNINSTALL_KEY);
        fs::remove_all(default_folder());
        fs::remove(shortcut());
    }
    void TearDown() override { SetUp(); }
};

TEST_F(Installer, installs_for_the_user_fetches_and_keeps_the_users_files_on_upgrade_and_uninstall) {
    const fs::path folder = default_folder();
    ASSERT_EQ(run_nsis_program(INSTALLER, L"/S"), 0);
    expect_program_installed(folder);

    LoopbackHttpServer server;
    serve_sample_site(server);
    tessholm::Json config = tessholm::Json::object();
    config["feed_urls"] = sample_feed_urls(server);
    write_file(folder / "config.json", tessholm::serialize_json(config));
    auto fetch = run_program(folder / "tessholm_alert.exe", {"--fetch"}, 120);
    ASSERT_EQ(fetch.exit_status, 0) << fetch.standard_output << fetch.error_output;
    const auto user_files = contents(folder);
    for (const auto& [name, content] : user_files) EXPECT_FALSE(content.empty()) << name;

    ASSERT_EQ(run_nsis_program(INSTALLER, L"/S"), 0);
    expect_program_installed(folder);
    EXPECT_EQ(contents(folder), user_files);

    uninstall(folder, L"/S");
    expect_program_removed(folder);
    EXPECT_EQ(contents(folder), user_files);
}

TEST_F(Installer, uninstall_removes_the_users_files_when_told_to) {
    // A folder chosen on the command line, with umlauts and a blank.
    TempFolder temp;
    const fs::path folder = temp.path() / L"Eigene Programme \u00c4" / "Tidenbrief";
    ASSERT_EQ(run_nsis_program(INSTALLER, L"/S /D=" + folder.wstring()), 0);
    expect_program_installed(folder);

    // What an interrupted save leaves besides the files themselves.
    for (const char* name : USER_FILES) write_file(folder / name, "{}");
    write_file(folder / "data/articles.lock", "");
    write_file(folder / "config.json.tmp-1-2", "{}");

    uninstall(folder, L"/S /DATEN_ENTFERNEN");
    expect_program_removed(folder);
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
