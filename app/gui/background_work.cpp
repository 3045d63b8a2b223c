/*
 * Runs work on detached threads and keeps one atomic count of the pieces that have not returned
 * yet.
 */
#include "background_work.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <utility>

namespace tessholm {
namespace {

std::atomic<int> running_work_count{0};

}  // namespace

void start_background_work(std::function<void()> work) {
    // Counted before the thread exists, so a caller asking right after the start already sees the
    // work; the catch takes the count back when no thread could be started.
    ++running_work_count;
    try {
        std::thread([work = std::move(work)] {
            work();
            --running_work_count;
        }).detach();
    } catch (...) {
        --running_work_count;
        throw;
    }
}

bool background_work_running() { return running_work_count.load() > 0; }

void end_process_now(int status) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace tessholm
