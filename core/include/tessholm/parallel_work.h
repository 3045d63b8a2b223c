// Work spread over the machine's cores: the one place where the core starts
// threads to compute (the web's transfers have their pools of their own).
// Every call starts its threads and has them ended before its result is
// there: the steps are a few milliseconds each, a pool that outlives them
// would only add state. With one core everything runs here, one part after
// another. core/src/run/README.md lists the steps that use it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <future>
#include <thread>
#include <type_traits>
#include <vector>

namespace tessholm {

// More threads would cost more to start than they save on steps this short.
inline constexpr std::size_t MAX_PARALLEL_THREADS = 8;
// Below this many items a thread costs more to start than it saves.
inline constexpr std::size_t MIN_ITEMS_PER_THREAD = 32;

// The threads that parallel work uses: the machine's cores, at least 1, at
// most MAX_PARALLEL_THREADS.
inline std::size_t parallel_threads() {
    static const std::size_t threads =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, MAX_PARALLEL_THREADS);
    return threads;
}

// Where count items are cut into consecutive parts for `threads` threads:
// a part for each thread as long as every part keeps MIN_ITEMS_PER_THREAD
// items, but always one; their sizes differ by at most one. Part i is
// [borders[i], borders[i + 1]).
inline std::vector<std::size_t> part_borders(std::size_t count, std::size_t threads) {
    const std::size_t parts =
        std::clamp<std::size_t>(count / MIN_ITEMS_PER_THREAD, 1, std::max<std::size_t>(threads, 1));
    std::vector<std::size_t> borders;
    for (std::size_t part = 0; part <= parts; ++part)
        borders.push_back(count / parts * part + std::min(part, count % parts));
    return borders;
}

// Runs work(begin, end) for each part of [0, count) at once, the first part
// here, and returns when all are done; a part's failure is thrown on. The
// parts must touch different things: each item is then worked on exactly as
// one pass over all of them would, whatever the number of threads.
template <class Work>
void in_parts(std::size_t count, const Work& work) {
    const std::vector<std::size_t> borders = part_borders(count, parallel_threads());
    std::vector<std::future<void>> later_parts;  // their destructors wait, should the first part fail
    for (std::size_t part = 1; part + 1 < borders.size(); ++part)
        later_parts.push_back(std::async(
            std::launch::async, [&work, begin = borders[part], end = borders[part + 1]] { work(begin, end); }));
    work(borders[0], borders[1]);
    for (std::future<void>& part : later_parts) part.get();
}

// Starts work beside the caller, on a thread of its own; with one core it
// runs here when its result is asked for (and not at all when it never is).
// The future's get() gives the result or throws the failure; when it is
// dropped unasked, its destructor waits for the work to end.
template <class Work>
std::future<std::invoke_result_t<Work>> alongside(Work work) {
    const std::launch where = parallel_threads() > 1 ? std::launch::async : std::launch::deferred;
    return std::async(where, std::move(work));
}

}  // namespace tessholm
