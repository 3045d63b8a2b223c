// The first-in-first-out queue through which the worker threads report to the
// window thread. Posting never blocks for long and taking never waits.
#pragma once

#include "tessholm/records.h"
#include "tessholm/run/fetch_run.h"
#include "tessholm/topics/topics.h"
#include "tessholm/update/update_policy.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tessholm {

enum class ResultKind { success, error, update, table, status };

// The store as loaded, grouped into topics (newest topic first). Loading and
// grouping a large store takes longer than the window may stand still, so
// workers do it and the window thread only shows the result.
struct TableContent {
    std::vector<ArticleRecord> records;
    std::vector<TopicGroup> groups;
};

// A completed fetch run: its FetchResult, and the store as the run saved it,
// grouped with the run's new ids.
struct FetchOutcome {
    FetchResult result;
    TableContent table;
};

// One message of a worker: "success" carries a FetchOutcome, "error" the
// message of the failure that ended a fetch run, "update" the UpdateState of
// an update check, "table" the TableContent of a reload of the store, and
// "status" a new status text from a fetch run still in progress.
struct ResultMessage {
    ResultKind kind = ResultKind::success;
    std::variant<FetchOutcome, std::string, UpdateState, TableContent> payload;
};

class ResultQueue {
public:
    void post(ResultMessage message) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
    }

    // The oldest message, or nothing when the queue is empty.
    std::optional<ResultMessage> try_take() {
        std::lock_guard lock(mutex_);
        if (messages_.empty()) return std::nullopt;
        ResultMessage message = std::move(messages_.front());
        messages_.pop_front();
        return message;
    }

private:
    std::mutex mutex_;
    std::deque<ResultMessage> messages_;
};

}  // namespace tessholm
