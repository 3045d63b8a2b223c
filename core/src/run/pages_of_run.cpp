/*
 * Keeps read outcomes in a map and their addresses in a queue, in the order they were kept. Map,
 * queue and byte count change together under one mutex, so the queue's front is always an address
 * the map still holds.
 */
#include "pages_of_run.h"

namespace tessholm {
namespace {

std::size_t size_of(const PageReadOutcome& outcome) {
    if (const auto* page = std::get_if<ArticlePage>(&outcome))
        return page->text.size() + page->title.size() + page->final_url.size();
    return std::get<std::string>(outcome).size();
}

}  // namespace

std::optional<PageReadOutcome> PagesOfRun::find(const std::string& address) const {
    std::lock_guard lock(mutex_);
    const auto found = by_address_.find(address);
    if (found == by_address_.end()) return std::nullopt;
    return found->second;
}

bool PagesOfRun::holds(const std::string& address) const {
    std::lock_guard lock(mutex_);
    return by_address_.contains(address);
}

void PagesOfRun::keep(const std::string& address, PageReadOutcome outcome) {
    std::lock_guard lock(mutex_);
    const std::size_t size = size_of(outcome) + address.size();
    if (size > PAGE_OF_RUN_MAX_BYTES || by_address_.contains(address)) return;
    // Ends at the latest when nothing is kept: bytes_ is then 0, and size, at most 1 MiB after the
    // check above, fits the 16 MiB limit.
    while (bytes_ + size > PAGES_OF_RUN_MAX_BYTES) {
        const auto oldest = by_address_.find(oldest_first_.front());
        bytes_ -= size_of(oldest->second) + oldest->first.size();
        by_address_.erase(oldest);
        oldest_first_.pop_front();
    }
    by_address_.emplace(address, std::move(outcome));
    oldest_first_.push_back(address);
    bytes_ += size;
}

}  // namespace tessholm
