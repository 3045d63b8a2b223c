// Which titles end up in one topic: the connected parts of the relation
// "dated at most TOPIC_TIME_WINDOW apart and token sets similar".
//
// The titles come newest first. Walking them in that order, each title is
// compared with the newer titles still within the time window that share a
// token with it: every token lists its holders in order, and a cursor per
// token steps past the holders that have fallen out of the window. Counting
// the shared tokens through these lists costs one step per shared token, so
// titles that share nothing are never looked at, and titles further apart
// than the window never meet.
// Measured by bench/topics_bench.cpp: BM_BuildTopicGroups and the cases beside it.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "tessholm/parallel_work.h"
#include "tessholm/text/utf8.h"
#include "tessholm/topics/detail.h"
#include "tessholm/topics/topics.h"

namespace tessholm::detail {
namespace {

using TokenId = std::uint32_t;

// Union–find over title positions; find walks to the root with path halving.
class DisjointSets {
public:
    explicit DisjointSets(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }

    std::size_t find(std::size_t element) {
        while (parent_[element] != element) {
            parent_[element] = parent_[parent_[element]];
            element = parent_[element];
        }
        return element;
    }

    void unite(std::size_t a, std::size_t b) {
        const std::size_t root_a = find(a);
        const std::size_t root_b = find(b);
        if (root_a != root_b) parent_[root_b] = root_a;
    }

private:
    std::vector<std::size_t> parent_;
};

// The numbered tokens of each title, and for each token the positions of the
// titles that hold it, in ascending order; both stored flat.
class TitleTokens {
public:
    explicit TitleTokens(const std::vector<std::string_view>& titles);

    std::size_t token_count() const { return token_is_long_.size(); }
    bool is_long(TokenId token) const { return token_is_long_[token]; }
    std::span<const TokenId> tokens(std::size_t title) const {
        return {tokens_.data() + tokens_begin_[title], tokens_.data() + tokens_begin_[title + 1]};
    }
    std::span<const std::size_t> holders(TokenId token) const {
        return {holders_.data() + holders_begin_[token], holders_.data() + holders_begin_[token + 1]};
    }

private:
    std::vector<TokenId> tokens_;
    std::vector<std::size_t> tokens_begin_ = {0};  // per title, and the end of the last
    std::vector<bool> token_is_long_;              // per token
    std::vector<std::size_t> holders_;
    std::vector<std::size_t> holders_begin_;  // per token, and the end of the last
};

TitleTokens::TitleTokens(const std::vector<std::string_view>& titles) {
    // Titles repeat: each distinct one is tokenised once, parts of them at
    // once; tokens are then numbered in order of appearance.
    std::unordered_map<std::string_view, std::size_t> distinct_of_title;
    distinct_of_title.reserve(titles.size());
    std::vector<std::string_view> distinct_titles;
    std::vector<std::size_t> distinct_of_position;
    distinct_of_position.reserve(titles.size());
    for (std::string_view title : titles) {
        auto [known, added] = distinct_of_title.try_emplace(title, distinct_titles.size());
        if (added) distinct_titles.push_back(title);
        distinct_of_position.push_back(known->second);
    }
    // Each title's tokens kept as one text, each token ended by a NUL (no
    // token holds one): thousands of titles' tokens take little room so.
    std::vector<std::string> tokens_of_distinct(distinct_titles.size());
    in_parts(distinct_titles.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            tokens_of_distinct[i].reserve(distinct_titles[i].size() + 16);
            for (const std::string& token : _topic_token_list(distinct_titles[i])) {
                tokens_of_distinct[i] += token;
                tokens_of_distinct[i] += '\0';
            }
        }
    });

    // The distinct titles' token ids, flat, each title's from ids_begin[distinct].
    std::unordered_map<std::string_view, TokenId> token_ids;
    std::vector<TokenId> ids;
    std::vector<std::size_t> ids_begin = {0};
    for (const std::string& text : tokens_of_distinct) {
        for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\0', start);
            const std::string_view token(text.data() + start, end - start);
            auto [entry, new_token] = token_ids.try_emplace(token, static_cast<TokenId>(token_ids.size()));
            if (new_token) token_is_long_.push_back(code_point_count(token) >= LONG_SHARED_TOKEN_LENGTH);
            ids.push_back(entry->second);
        }
        ids_begin.push_back(ids.size());
    }
    tokens_begin_.reserve(titles.size() + 1);
    for (std::size_t distinct : distinct_of_position) {
        tokens_.insert(tokens_.end(), ids.begin() + static_cast<std::ptrdiff_t>(ids_begin[distinct]),
                       ids.begin() + static_cast<std::ptrdiff_t>(ids_begin[distinct + 1]));
        tokens_begin_.push_back(tokens_.size());
    }

    holders_begin_.assign(token_count() + 1, 0);
    for (TokenId token : tokens_) ++holders_begin_[token + 1];
    std::partial_sum(holders_begin_.begin(), holders_begin_.end(), holders_begin_.begin());
    holders_.resize(tokens_.size());
    std::vector<std::size_t> next = holders_begin_;
    for (std::size_t title = 0; title < titles.size(); ++title)
        for (TokenId token : tokens(title)) holders_[next[token]++] = title;
}

// What a title shares with one newer title met so far.
struct Shared {
    std::uint32_t tokens = 0;
    bool long_token = false;
};

}  // namespace

std::vector<std::size_t> _connected_titles(const std::vector<std::string_view>& titles,
                                           const std::vector<TopicDateTime>& times) {
    const TitleTokens tokens(titles);
    DisjointSets joined(titles.size());
    // Per token: the first holder still within the window, and how many of
    // its holders have been walked past.
    std::vector<std::size_t> window_start(tokens.token_count(), 0);
    std::vector<std::size_t> walked(tokens.token_count(), 0);
    std::vector<Shared> shared(titles.size());
    std::vector<std::size_t> met;
    std::size_t oldest_in_window = 0;

    for (std::size_t title = 0; title < titles.size(); ++title) {
        while (!_topics_are_close(times[oldest_in_window], times[title])) ++oldest_in_window;
        const auto own_tokens = tokens.tokens(title);
        for (TokenId token : own_tokens) {
            const auto holders = tokens.holders(token);
            std::size_t& first = window_start[token];
            while (holders[first] < oldest_in_window) ++first;
            const std::size_t self = walked[token]++;
            for (std::size_t h = first; h < self; ++h) {
                Shared& with = shared[holders[h]];
                if (with.tokens++ == 0) met.push_back(holders[h]);
                with.long_token = with.long_token || tokens.is_long(token);
            }
        }
        for (std::size_t newer : met) {
            const Shared with = shared[newer];
            shared[newer] = {};
            if (token_counts_are_similar(own_tokens.size(), tokens.tokens(newer).size(), with.tokens, with.long_token))
                joined.unite(newer, title);
        }
        met.clear();
    }

    constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::vector<std::size_t> topics(titles.size());
    std::vector<std::size_t> topic_of_root(titles.size(), NONE);
    std::size_t topic_count = 0;
    for (std::size_t title = 0; title < titles.size(); ++title) {
        std::size_t& topic = topic_of_root[joined.find(title)];
        if (topic == NONE) topic = topic_count++;
        topics[title] = topic;
    }
    return topics;
}

}  // namespace tessholm::detail
