// The records of a store by their id, as topics, reports and the window look
// them up. Shared by all layers, like records.h.
#pragma once

#include "tessholm/records.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessholm {

// Finds the records of a vector by id; the records must outlive the index and
// stay where they are. Of several records with the same id, the last is found.
class RecordIndex {
public:
    RecordIndex() = default;
    explicit RecordIndex(const std::vector<ArticleRecord>& records) {
        by_id_.reserve(records.size());
        for (const ArticleRecord& record : records) by_id_.insert_or_assign(record.record_id, &record);
    }

    // The record with the id; null when there is none.
    const ArticleRecord* find(std::string_view id) const {
        const auto found = by_id_.find(id);
        return found == by_id_.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<std::string_view, const ArticleRecord*> by_id_;
};

}  // namespace tessholm
