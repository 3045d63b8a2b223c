// The article pages a run has read, by the address they were read at: an item
// whose link leads to a page read before in the run (a Google News search and
// a Google Alert name the same report) takes that page instead of reading it
// again. Safe to use from several threads.
#pragma once

#include "tessholm/intake/article_page.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

namespace tessholm {

// The pages kept at once hold at most this much text; the oldest go first. A
// page larger than an article ever is (PAGE_OF_RUN_MAX_BYTES) is not kept:
// a run's peak memory stays that of the pages it reads (bench/fetch_memory_bench.cpp).
inline constexpr std::size_t PAGES_OF_RUN_MAX_BYTES = std::size_t{16} << 20;
inline constexpr std::size_t PAGE_OF_RUN_MAX_BYTES = std::size_t{1} << 20;

// A page as read, or the message of the failure that reading it gave.
using PageReadOutcome = std::variant<ArticlePage, std::string>;

class PagesOfRun {
public:
    // What reading the address gave earlier in the run, when it is kept.
    std::optional<PageReadOutcome> find(const std::string& address) const;
    bool holds(const std::string& address) const;
    void keep(const std::string& address, PageReadOutcome outcome);

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, PageReadOutcome> by_address_;
    std::deque<std::string> oldest_first_;
    std::size_t bytes_ = 0;
};

}  // namespace tessholm
