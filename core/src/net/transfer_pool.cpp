// The transfer pool: a queue of requests and up to max_transfers worker
// threads, started as requests come. A worker takes the first request whose
// host has room and runs it in its own connection cache, which keeps the
// worker's connections between requests (libcurl does not support sharing
// connections between threads, so each worker has its own). The cache lives
// in the worker's function, not in thread-local storage: with MinGW the
// destructor of a thread-local object runs on memory already released.
#include "tessholm/net/transfer_pool.h"

#include "tessholm/net/curl_exchange.h"
#include "tessholm/text/ascii.h"
#include "uri_reference.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace tessholm {

namespace {

// "http://example.org:8080" for any address on that server; user information is left out.
std::string host_key(std::string_view url) {
    const UriReference parts = split_uri_reference(url);
    const std::string authority = parts.authority.value_or("");
    return to_ascii_lower(parts.scheme.value_or("")) + "://" +
           to_ascii_lower(authority.substr(authority.rfind('@') + 1));
}

}  // namespace

TransferPool::TransferPool(TransferLimits limits)
    : limits_{std::max<std::size_t>(limits.max_transfers, 1), std::max<std::size_t>(limits.max_per_host, 1)} {}

TransferPool::~TransferPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

std::future<FetchedBody> TransferPool::fetch(std::string url, FetchLimits limits) {
    std::future<FetchedBody> result;
    {
        std::lock_guard lock(mutex_);
        std::string host = host_key(url);
        queue_.push_back({std::move(url), limits, std::move(host), {}});
        result = queue_.back().result.get_future();
        // A new worker while every one is busy or has a request waiting for it.
        if (workers_.size() < limits_.max_transfers && workers_.size() < under_way_ + queue_.size()) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (...) {
                if (workers_.empty()) {  // nobody would ever take the request
                    queue_.pop_back();
                    throw;
                }
            }
        }
    }
    changed_.notify_all();
    return result;
}

std::deque<TransferPool::Request>::iterator TransferPool::next_startable() {
    return std::find_if(queue_.begin(), queue_.end(), [this](const Request& request) {
        const auto found = under_way_per_host_.find(request.host);
        return found == under_way_per_host_.end() || found->second < limits_.max_per_host;
    });
}

void TransferPool::work() {
    ConnectionCache connections;
    std::unique_lock lock(mutex_);
    for (;;) {
        auto next = queue_.end();
        changed_.wait(lock, [&] {
            next = next_startable();
            return stopping_ || next != queue_.end();
        });
        if (stopping_) {
            return;
        }
        Request request = std::move(*next);
        queue_.erase(next);
        ++under_way_;
        ++under_way_per_host_[request.host];
        lock.unlock();

        try {
            request.result.set_value(fetch_bytes(request.url, request.limits, &connections));
        } catch (...) {
            request.result.set_exception(std::current_exception());
        }

        lock.lock();
        --under_way_;
        if (--under_way_per_host_[request.host] == 0) {
            under_way_per_host_.erase(request.host);
        }
        // A request that waited for this host may begin now.
        changed_.notify_all();
    }
}

}  // namespace tessholm
