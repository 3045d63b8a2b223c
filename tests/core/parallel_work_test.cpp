// The core's parallel work: how a range is cut into parts, that every item is
// worked on once, and that results and failures come back to the caller.
#include "tessholm/parallel_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessholm {
namespace {

// The size of the part of [0, count) that holds the item.
std::size_t part_size_holding(std::size_t count, std::size_t item) {
    const std::vector<std::size_t> borders = part_borders(count, parallel_threads());
    for (std::size_t part = 0; part + 1 < borders.size(); ++part)
        if (borders[part] <= item && item < borders[part + 1]) return borders[part + 1] - borders[part];
    return 0;
}

TEST(ParallelWork, CutsARangeIntoEvenPartsOfAtLeastThirtyTwoItems) {
    struct Case {
        std::size_t count, threads;
        std::vector<std::size_t> borders;
    };
    const Case cases[] = {
        {0, 4, {0, 0}},    // nothing to do is one empty part
        {63, 2, {0, 63}},  // too few for two parts of 32
        {64, 2, {0, 32, 64}},
        {65, 2, {0, 33, 65}},        // sizes differ by at most one
        {100, 8, {0, 34, 67, 100}},  // no more parts than 32 items each allow
        {1000, 1, {0, 1000}},        // one thread: one part
        {1000, 0, {0, 1000}},        // no cores known counts as one
        {1003, 4, {0, 251, 502, 753, 1003}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " items, " + std::to_string(c.threads) + " threads");
        EXPECT_EQ(part_borders(c.count, c.threads), c.borders);
    }
}

TEST(ParallelWork, WorksOnEveryItemOnceAndGivesTheFirstFailure) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{64}, std::size_t{10007}}) {
        std::vector<std::atomic<int>> visits(count);
        in_parts(count, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) ++visits[i];
        });
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(visits[i], 1) << i << " of " << count;
    }
    // Whichever part fails, the call ends with that failure once every other part is done.
    for (const std::size_t failing : {std::size_t{0}, std::size_t{9999}}) {
        std::atomic<std::size_t> done = 0;
        EXPECT_THROW(in_parts(10000,
                              [&](std::size_t begin, std::size_t end) {
                                  if (begin <= failing && failing < end) throw std::runtime_error("Teil gescheitert");
                                  done += end - begin;
                              }),
                     std::runtime_error);
        EXPECT_EQ(done, 10000 - part_size_holding(10000, failing));
    }
}

TEST(ParallelWork, WorkAlongsideGivesItsResultOrItsFailure) {
    int here = 0;
    auto result = alongside([] { return std::string("nebenher"); });
    ++here;
    EXPECT_EQ(result.get(), "nebenher");
    EXPECT_EQ(here, 1);
    auto failure = alongside([]() -> int { throw std::runtime_error("nebenher gescheitert"); });
    EXPECT_THROW(failure.get(), std::runtime_error);
}

}  // namespace
}  // namespace tessholm
