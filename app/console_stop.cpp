// The handlers only set the stop signal (an atomic store, safe in a signal
// handler; so is sigaction, with which the Linux one gives up its place); the
// run itself notices it and ends.
#include "console_stop.h"

#include <atomic>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace tessholm {

namespace {

std::atomic<StopSignal*> stop_of_the_run{nullptr};

void request_stop() {
    if (StopSignal* stop = stop_of_the_run.load()) stop->request_stop();
}

#ifdef _WIN32
std::atomic<bool> run_ended{false};

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: request_stop(); return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Windows ends the process when this returns (and a few seconds
            // after the event at the latest): give the run that time to save.
            request_stop();
            for (int waited = 0; waited < 4500 && !run_ended.load(); waited += 50) Sleep(50);
            return TRUE;
        default: return FALSE;
    }
}
#else
// Ctrl+C, and the ends of a service, a session or a terminal.
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous_actions[std::size(STOP_SIGNALS)]{};

void restore_previous_actions() {
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); ++i) sigaction(STOP_SIGNALS[i], &previous_actions[i], nullptr);
}

extern "C" void on_stop_signal(int) {
    // A second request of any kind ends the process at once, for a user who
    // will not wait for the run to save.
    restore_previous_actions();
    request_stop();
}
#endif

}  // namespace

ConsoleStop::ConsoleStop(StopSignal& stop) {
    stop_of_the_run.store(&stop);
#ifdef _WIN32
    run_ended.store(false);
    SetConsoleCtrlHandler(&on_console_event, TRUE);
#else
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); ++i) sigaction(STOP_SIGNALS[i], nullptr, &previous_actions[i]);
    struct sigaction action {};
    action.sa_handler = &on_stop_signal;
    // The others wait while the handler runs and then meet the restored actions.
    sigemptyset(&action.sa_mask);
    for (int number : STOP_SIGNALS) sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;  // interrupted system calls go on
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); ++i) {
        // Started with nohup, the run is to outlive its terminal.
        if (STOP_SIGNALS[i] == SIGHUP && previous_actions[i].sa_handler == SIG_IGN) continue;
        sigaction(STOP_SIGNALS[i], &action, nullptr);
    }
#endif
}

ConsoleStop::~ConsoleStop() {
#ifdef _WIN32
    run_ended.store(true);
    SetConsoleCtrlHandler(&on_console_event, FALSE);
#else
    restore_previous_actions();
#endif
    stop_of_the_run.store(nullptr);
}

}  // namespace tessholm
