/*
 * Sets up a program folder and runs a program from it as a child process, capturing its standard
 * output and error output through two separate pipes. On Windows a thread drains each pipe while
 * the caller waits for the process; elsewhere one loop polls both pipes until they end or the time
 * is up, then reaps the child. Either way the parent must close its own copies of the writing ends
 * right after the start, because a pipe reports its end only when no writer is left. A program
 * stopped for running over its time leaves the exit status at -1.
 */
#include "program_runner.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

extern char** environ;
#endif

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tessholm::test {
namespace fs = std::filesystem;

// Can be repeated on the same folder, as existing files are overwritten. The returned path names
// the copy, so that a run uses what stands beside it in the folder.
fs::path install_program(const fs::path& folder, const fs::path& built) {
    fs::create_directories(folder);
    fs::path executable = folder / built.filename();
    fs::copy_file(built, executable, fs::copy_options::overwrite_existing);
#ifdef TESSHOLM_WINDOW_MODULE_FILE
    if (fs::exists(built.parent_path() / TESSHOLM_WINDOW_MODULE_FILE))
        fs::copy_file(built.parent_path() / TESSHOLM_WINDOW_MODULE_FILE, folder / TESSHOLM_WINDOW_MODULE_FILE,
                      fs::copy_options::overwrite_existing);
#endif
    // Merges into an assets folder that is already there: files of the same name are replaced,
    // others stay.
    if (fs::exists(built.parent_path() / "assets"))
        fs::copy(built.parent_path() / "assets", folder / "assets",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return executable;
}

#ifdef _WIN32
namespace {

// Converts in two calls, the first only measuring the length. Empty text returns early because
// MultiByteToWideChar treats a length of 0 as an error.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

// One argument as the C runtime of the started program splits its command line:
// quoted, with backslashes doubled only where they precede a quote.
std::wstring quoted(const std::wstring& argument) {
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows what they mean. One backslash
        // before a quote becomes 1 * 2 + 1 = 3, the last escaping the quote; one before a letter
        // stays single.
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, L'\\');
    result += L'"';
    return result;
}

// A pipe whose writing end the child inherits.
void make_pipe(HANDLE& reading, HANDLE& writing) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&reading, &writing, &inheritable, 0)) throw std::runtime_error("pipe");
    // The child must not inherit the reading end, which belongs to the parent alone.
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
}

// Reads the pipe to its end on a thread of its own, so that neither pipe can fill up and block the child.
std::thread drain(HANDLE reading, std::string& sink, const OutputWatcher& watch = {}) {
    // The sink is held by reference, so it must outlive the thread and is complete only after the
    // join. The watcher is copied, since the default argument is gone once drain returns. The
    // thread owns the reading handle and closes it.
    return std::thread([reading, &sink, watch] {
        char buffer[4096];
        DWORD count = 0;
        while (ReadFile(reading, buffer, sizeof buffer, &count, nullptr) && count > 0) {
            sink.append(buffer, count);
            if (watch) watch(sink);
        }
        CloseHandle(reading);
    });
}

}  // namespace

ProgramOutput run_program(const fs::path& executable, const std::vector<std::string>& arguments, int timeout_seconds,
                          const OutputWatcher& watch_output, const StartWatcher& on_started) {
    HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
    make_pipe(out_read, out_write);
    make_pipe(err_read, err_write);
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nothing =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);

    std::wstring command_line = quoted(executable.wstring());
    for (const std::string& argument : arguments) command_line += L" " + quoted(wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable buffer. Handle inheritance
    // has to be on for the child to receive the three standard handles.
    const bool started = CreateProcessW(executable.wstring().c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // Only the child holds the writing ends now: its end closes the pipes.
    CloseHandle(out_write);
    CloseHandle(err_write);
    CloseHandle(nothing);
    ProgramOutput output;
    std::thread out_reader = drain(out_read, output.standard_output, watch_output);
    std::thread err_reader = drain(err_read, output.error_output);
    // With no child and the writing ends closed, both readers end at once. They must be joined
    // before the throw, as destroying a joinable thread terminates the process.
    if (!started) {
        out_reader.join();
        err_reader.join();
        throw std::runtime_error("cannot start " + executable.string());
    }
    if (on_started) on_started(static_cast<long>(process.dwProcessId));
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout_seconds) * 1000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);  // ran over its time
        // Termination is asynchronous, so this waits until the process has really ended.
        WaitForSingleObject(process.hProcess, INFINITE);
    } else {
        DWORD exit_code = 0;
        GetExitCodeProcess(process.hProcess, &exit_code);
        output.exit_status = static_cast<int>(exit_code);
    }
    out_reader.join();
    err_reader.join();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return output;
}
#else
ProgramOutput run_program(const fs::path& executable, const std::vector<std::string>& arguments, int timeout_seconds,
                          const OutputWatcher& watch_output, const StartWatcher& on_started) {
    int out_pipe[2], err_pipe[2];
    // Close-on-exec keeps the original pipe descriptors out of the program; the copies that dup2
    // makes at 1 and 2 do not carry the flag.
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> argv_texts{executable.string()};
    argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers refer into argv_texts, which must not change until the spawn is done.
    for (auto& text : argv_texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    // The program's stop signals act as in a terminal's foreground job, also
    // when the tests run where they are ignored (under nohup, in a script's
    // background job).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop_signals, number);
    posix_spawnattr_setsigdefault(&attributes, &stop_signals);
    // Without this flag the set of default signals would have no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (spawned != 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        throw std::runtime_error("cannot start " + executable.string());
    }
    if (on_started) on_started(static_cast<long>(pid));

    ProgramOutput output;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&output.standard_output, &output.error_output};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    int open_pipes = 2;
    while (open_pipes > 0 && std::chrono::steady_clock::now() < deadline) {
        // Wakes at least every 100 ms, so the deadline is noticed even when the program prints
        // nothing.
        if (poll(fds, 2, 100) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up can arrive while data is still buffered, so it too leads to a read; only a
            // read without data closes the pipe.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
                if (i == 0 && watch_output) watch_output(output.standard_output);
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, which lets the other pipe go on alone.
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    for (auto& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    // Has to come before wait4, which would otherwise wait for a program that is still running.
    if (open_pipes > 0) kill(pid, SIGKILL);  // ran over its time
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    // An exit with 3 gives 3; an end by a signal, including the kill above, gives -1.
    output.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    output.peak_memory_bytes = static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // Linux counts in KiB
    return output;
}

#endif

}  // namespace tessholm::test
