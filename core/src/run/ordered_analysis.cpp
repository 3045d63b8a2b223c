#include "ordered_analysis.h"

#include "tessholm/analysis/item_analysis.h"
#include "tessholm/intake/google_links.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace tessholm {

namespace {

// How often a wait for an address looks at the stop signal.
constexpr std::chrono::milliseconds STOP_LOOK_INTERVAL{100};

// The addresses and pages of one call's items. A page is requested once its
// address is known and its item lies within the window of pages read ahead,
// which moves on with the analysis: the pages held at once stay bounded. An
// address is requested once, for the first item that leads to it, and not at
// all when the run has read it before.
class ItemPages {
public:
    ItemPages(std::size_t items, TransferPool* pool, const FetchLimits& limits, const PagesOfRun& pages_of_run)
        : addresses_(items), pool_(pool), limits_(limits), pages_of_run_(pages_of_run) {}

    // Told by the resolver, from any thread.
    void address_found(std::size_t item, ArticleAddress address) {
        std::lock_guard lock(mutex_);
        addresses_[item] = std::move(address);
        request_if_due(item);
        found_.notify_all();
    }

    // Lets the items before `end` have their pages requested.
    void read_ahead_to(std::size_t end) {
        std::lock_guard lock(mutex_);
        for (std::size_t item = window_end_; item < end && item < addresses_.size(); ++item) {
            window_end_ = item + 1;
            request_if_due(item);
        }
    }

    // The item's address once known; nothing when the stop came first.
    std::optional<ArticleAddress> address(std::size_t item, const std::function<bool()>& stopped) {
        std::unique_lock lock(mutex_);
        while (!addresses_[item]) {
            if (stopped()) return std::nullopt;
            found_.wait_for(lock, STOP_LOOK_INTERVAL);
        }
        return addresses_[item];
    }

    // The page requested for the address (read_ahead_to an item with it and
    // address that first); nothing when it was taken before.
    std::optional<std::future<FetchedBody>> take_page(const std::string& address) {
        std::lock_guard lock(mutex_);
        const auto found = pages_.find(address);
        if (found == pages_.end() || !found->second.valid()) return std::nullopt;
        return std::move(found->second);
    }

private:
    void request_if_due(std::size_t item) {
        const std::optional<ArticleAddress>& address = addresses_[item];
        if (pool_ == nullptr || item >= window_end_ || !address || address->url.empty()) return;
        if (pages_.contains(address->url) || pages_of_run_.holds(address->url)) return;
        pages_.emplace(address->url, pool_->fetch(address->url, limits_));
    }

    std::mutex mutex_;
    std::condition_variable found_;
    std::vector<std::optional<ArticleAddress>> addresses_;
    std::unordered_map<std::string, std::future<FetchedBody>> pages_;  // by address
    TransferPool* pool_;
    const FetchLimits& limits_;
    const PagesOfRun& pages_of_run_;
    std::size_t window_end_ = 0;
};

// A page that cannot stand for the article (a consent wall, a Google redirect
// page) counts as not read.
ArticlePage readable_page(FetchedBody fetched, ArticleTextMode mode) {
    if (std::optional<std::string> refusal = google_page_refusal(fetched.final_url)) throw FetchError(*refusal);
    return read_article_page(std::move(fetched), mode);
}

}  // namespace

OrderedAnalysis::OrderedAnalysis(const std::vector<std::string>& keywords, const PageReading& pages,
                                 const StopSignal* stop, const RunTimeLimit& time_limit, Clock clock)
    : keywords_(keywords),
      pages_(pages),
      stop_(stop),
      time_limit_(time_limit),
      clock_(std::move(clock)),
      limit_message_(run_time_limit_message(pages.time_limit)),
      addresses_(pages.google, [&] {
          FetchLimits limits = pages.limits;
          limits.stop = time_limit.network_stop();
          return limits;
      }()) {
    pages_.limits.stop = time_limit.network_stop();
    // A redirect to a consent wall or a Google redirect page is not followed.
    pages_.limits.refuse_redirect = [](std::string_view target) { return google_page_refusal(target); };
}

ArticlePage OrderedAnalysis::read_page(const ArticleAddress& address, std::future<FetchedBody>* page_ahead) {
    // Past the run's time limit, what is not read yet is not read, and says why.
    try {
        if (address.url.empty()) throw FetchError(address.failure);
        return readable_page(page_ahead != nullptr ? page_ahead->get() : fetch_bytes(address.url, pages_.limits),
                             pages_.text_mode);
    } catch (const FetchError&) {
        if (time_limit_.reached()) throw FetchError(limit_message_);
        throw;
    }
}

ArticlePage OrderedAnalysis::page_of_run(const ArticleAddress& address, std::future<FetchedBody>* page_ahead) {
    if (!address.url.empty()) {
        if (std::optional<PageReadOutcome> kept = pages_of_run_.find(address.url)) {
            if (auto* page = std::get_if<ArticlePage>(&*kept)) return std::move(*page);
            throw FetchError(std::get<std::string>(*kept));
        }
    }
    try {
        ArticlePage page = read_page(address, page_ahead);
        if (!address.url.empty()) pages_of_run_.keep(address.url, page);
        return page;
    } catch (const FetchError& failure) {
        // A stopped read says nothing about the page.
        if (!address.url.empty() && !stopped()) pages_of_run_.keep(address.url, std::string(failure.what()));
        throw;
    }
}

std::vector<ArticleRecord> OrderedAnalysis::analyze(const std::vector<FeedItem>& items,
                                                    const std::function<void(std::size_t)>& before_item) {
    const bool read_ahead = pages_.transfers.max_transfers > 1 && items.size() > 1;
    if (read_ahead && !pool_) pool_.emplace(pages_.transfers);
    // Pages requested but not yet analysed, whether still arriving or waiting:
    // no more than the transfers, each read once and whole. The window is the
    // item being analysed and the ones after it, pages_ahead in all.
    const std::size_t pages_ahead = read_ahead ? pages_.transfers.max_transfers : 0;

    ItemPages pages(items.size(), read_ahead ? &*pool_ : nullptr, pages_.limits, pages_of_run_);
    std::vector<std::string> links;
    links.reserve(items.size());
    for (const FeedItem& item : items) links.push_back(item.url);
    addresses_.resolve(
        links, [&pages](std::size_t item, ArticleAddress address) { pages.address_found(item, std::move(address)); });
    // The resolver tells `pages` until it is done, however this call ends; its
    // requests see the stop too.
    struct ResolvedBeforeReturn {
        ArticleAddresses& addresses;
        ~ResolvedBeforeReturn() { addresses.wait(); }
    } resolved_before_return{addresses_};

    std::vector<ArticleRecord> records;
    records.reserve(items.size());
    for (std::size_t next_item = 0; next_item < items.size() && !stopped(); ++next_item) {
        if (read_ahead) pages.read_ahead_to(next_item + pages_ahead);
        if (before_item) before_item(next_item);
        const std::optional<ArticleAddress> address = pages.address(next_item, [this] { return stopped(); });
        if (!address) break;
        ArticleRecord record = analyze_item(
            items[next_item], keywords_,
            [&] {
                std::optional<std::future<FetchedBody>> page;
                if (read_ahead && !address->url.empty()) page = pages.take_page(address->url);
                return page_of_run(*address, page ? &*page : nullptr);
            },
            address->url, clock_);
        if (stopped()) break;
        records.push_back(std::move(record));
    }
    // Pages still pending after a stop need no waiting: their requests see the stop too.
    return records;
}

}  // namespace tessholm
