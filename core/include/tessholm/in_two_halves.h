// Work over a range split in two, the later half on a second thread: the
// machines this runs on have at least two cores.
#pragma once

#include <cstddef>
#include <future>

namespace tessholm {

// Runs work(begin, end) for [0, half) here and for [half, count) on a second
// thread at once; a short range is worked through here alone. The two calls
// must touch different things.
template <class Work>
void in_two_halves(std::size_t count, const Work& work) {
    // Below this, starting a thread costs more than it saves.
    constexpr std::size_t TWO_HALVES_FROM = 64;
    if (count < TWO_HALVES_FROM) {
        work(std::size_t{0}, count);
        return;
    }
    const std::size_t half = count / 2;
    auto later_half = std::async(std::launch::async, [&work, half, count] { work(half, count); });
    work(std::size_t{0}, half);
    later_half.get();
}

}  // namespace tessholm
