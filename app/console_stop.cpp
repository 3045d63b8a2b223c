// The handlers only set the stop signal (an atomic store, safe in a signal
// handler); the run itself notices it and ends.
#include "console_stop.h"

#include <atomic>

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
            // Windows ends the process when this returns (and a few seconds
            // after the event at the latest): give the run that time to save.
            request_stop();
            for (int waited = 0; waited < 4500 && !run_ended.load(); waited += 50) Sleep(50);
            return TRUE;
        default: return FALSE;
    }
}
#else
struct sigaction previous_action {};

extern "C" void on_interrupt(int) { request_stop(); }
#endif

}  // namespace

ConsoleStop::ConsoleStop(StopSignal& stop) {
    stop_of_the_run.store(&stop);
#ifdef _WIN32
    run_ended.store(false);
    SetConsoleCtrlHandler(&on_console_event, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = &on_interrupt;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on; a second Ctrl+C ends the process at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, &previous_action);
#endif
}

ConsoleStop::~ConsoleStop() {
#ifdef _WIN32
    run_ended.store(true);
    SetConsoleCtrlHandler(&on_console_event, FALSE);
#else
    sigaction(SIGINT, &previous_action, nullptr);
#endif
    stop_of_the_run.store(nullptr);
}

}  // namespace tessholm
