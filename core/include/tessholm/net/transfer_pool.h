// Reads several web addresses at the same time, for a run that has many
// article pages to read. A few worker threads each run fetch_bytes, with the
// same rules, limits and messages as a single request; only the waiting
// overlaps. Each worker keeps its connections open for its next requests, so
// that the pages of one server share a few connections; they close when the
// pool ends.
#pragma once

#include "tessholm/net/web_fetcher.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessholm {

struct TransferLimits {
    std::size_t max_transfers = 8;  // requests at the same time
    std::size_t max_per_host = 6;   // of them to one host, as browsers do
};

class TransferPool {
public:
    explicit TransferPool(TransferLimits limits = {});
    // Requests not yet begun are dropped (their futures report a broken
    // promise); the ones under way are finished first.
    ~TransferPool();
    TransferPool(const TransferPool&) = delete;
    TransferPool& operator=(const TransferPool&) = delete;

    // Queues a request. Requests begin in the order they were queued, except
    // that one whose host has max_per_host requests under way lets later ones
    // go first. The host is the scheme, host and port of the address asked for;
    // where its redirects lead does not count. The future yields fetch_bytes'
    // result or rethrows its FetchError.
    std::future<FetchedBody> fetch(std::string url, FetchLimits limits);

private:
    struct Request {
        std::string url;
        FetchLimits limits;
        std::string host;
        std::promise<FetchedBody> result;
    };

    void work();
    // The first queued request whose host has room, or the queue's end.
    std::deque<Request>::iterator next_startable();

    const TransferLimits limits_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Request> queue_;
    std::map<std::string, std::size_t> under_way_per_host_;
    std::size_t under_way_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace tessholm
