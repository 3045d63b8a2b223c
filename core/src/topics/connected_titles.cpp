// Which titles end up in one topic: the connected parts of the relation
// "token sets are similar", found without comparing every pair of titles.
//
// Titles with the same token set form one class and are compared once. Two
// sets can only be similar when they share a long token or at least two
// tokens, so three indexes find every similar pair of classes:
// - a shared long token makes two sets similar whatever else they hold:
//   all holders of a long token are joined at once;
// - three shared tokens do the same: all holders of a triple of short
//   tokens are joined at once;
// - with exactly two shared short tokens the ratio tests decide; they only
//   get harder to pass as a set grows, and easier as more tokens are
//   shared. So among the holders of a pair of short tokens, the smallest
//   holder passes with every holder that passes with any other one:
//   testing the smallest holder against each other one is enough.
// The cost grows with the pairs and triples of each title's short tokens.
// A title with very many short tokens would have too many of them; such a
// class is instead tested against every class that shares a short token.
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

static_assert(SHARED_TOKENS_FOR_RATIOS == 2 && SHARED_TOKENS_ALWAYS_SIMILAR == 3,
              "the indexes hold pairs and triples of shared tokens");

// Beyond this many short tokens a class's pairs and triples are not indexed.
constexpr std::size_t MAX_INDEXED_SHORT_TOKENS = 16;

using TokenId = std::uint32_t;
constexpr std::size_t NONE = static_cast<std::size_t>(-1);

// Union–find over classes; find walks to the root with path halving.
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

// The distinct token sets of the titles, each a class, with the classes
// that hold each token; tokens are numbered. Both lists of lists are stored
// flat, each list ascending.
class TokenClasses {
public:
    explicit TokenClasses(const std::vector<std::string_view>& titles);

    std::size_t class_count() const { return set_begin_.size() - 1; }
    std::size_t token_count() const { return token_is_long_.size(); }
    std::size_t class_of(std::size_t title) const { return class_of_[title]; }
    bool is_long(TokenId token) const { return token_is_long_[token]; }

    std::span<const TokenId> set(std::size_t token_class) const {
        return {tokens_.data() + set_begin_[token_class], tokens_.data() + set_begin_[token_class + 1]};
    }
    std::size_t short_token_count(std::size_t token_class) const { return short_counts_[token_class]; }
    std::span<const std::size_t> holders(TokenId token) const {
        return {holders_.data() + holders_begin_[token], holders_.data() + holders_begin_[token + 1]};
    }

private:
    std::size_t add_class(std::vector<TokenId>& ids);
    void list_holders();

    std::vector<TokenId> tokens_;
    std::vector<std::size_t> set_begin_ = {0};  // per class, and the end of the last
    std::vector<std::size_t> short_counts_;     // per class
    std::vector<std::size_t> class_of_;         // per title
    std::vector<bool> token_is_long_;           // per token
    std::vector<std::size_t> holders_;
    std::vector<std::size_t> holders_begin_;  // per token, and the end of the last
    std::unordered_multimap<std::size_t, std::size_t> classes_by_hash_;
};

TokenClasses::TokenClasses(const std::vector<std::string_view>& titles) {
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
            for (const std::string& token : _topic_token_list(distinct_titles[i])) {
                tokens_of_distinct[i] += token;
                tokens_of_distinct[i] += '\0';
            }
        }
    });

    std::unordered_map<std::string_view, TokenId> token_ids;
    std::vector<std::size_t> class_of_distinct;
    class_of_distinct.reserve(distinct_titles.size());
    std::vector<TokenId> ids;
    for (const std::string& tokens : tokens_of_distinct) {
        ids.clear();
        for (std::size_t start = 0, end; start < tokens.size(); start = end + 1) {
            end = tokens.find('\0', start);
            const std::string_view token(tokens.data() + start, end - start);
            auto [entry, new_token] = token_ids.try_emplace(token, static_cast<TokenId>(token_ids.size()));
            if (new_token) token_is_long_.push_back(code_point_count(token) >= LONG_SHARED_TOKEN_LENGTH);
            ids.push_back(entry->second);
        }
        std::sort(ids.begin(), ids.end());
        class_of_distinct.push_back(add_class(ids));
    }
    class_of_.reserve(titles.size());
    for (std::size_t distinct : distinct_of_position) class_of_.push_back(class_of_distinct[distinct]);
    classes_by_hash_.clear();
    list_holders();
}

// The class of the token set, a new one when no class has it.
std::size_t TokenClasses::add_class(std::vector<TokenId>& ids) {
    std::size_t hash = ids.size();
    for (TokenId id : ids) hash = hash * 1000003u ^ id;
    auto [begin, end] = classes_by_hash_.equal_range(hash);
    for (auto it = begin; it != end; ++it) {
        const auto known = set(it->second);
        if (std::equal(known.begin(), known.end(), ids.begin(), ids.end())) return it->second;
    }
    const std::size_t token_class = class_count();
    classes_by_hash_.emplace(hash, token_class);
    tokens_.insert(tokens_.end(), ids.begin(), ids.end());
    set_begin_.push_back(tokens_.size());
    short_counts_.push_back(
        static_cast<std::size_t>(std::count_if(ids.begin(), ids.end(), [&](TokenId id) { return !is_long(id); })));
    return token_class;
}

void TokenClasses::list_holders() {
    holders_begin_.assign(token_count() + 1, 0);
    for (TokenId token : tokens_) ++holders_begin_[token + 1];
    std::partial_sum(holders_begin_.begin(), holders_begin_.end(), holders_begin_.begin());
    holders_.resize(tokens_.size());
    std::vector<std::size_t> next = holders_begin_;
    for (std::size_t token_class = 0; token_class < class_count(); ++token_class)
        for (TokenId token : set(token_class)) holders_[next[token]++] = token_class;
}

bool classes_are_similar(const TokenClasses& classes, std::size_t a, std::size_t b) {
    const auto set_a = classes.set(a);
    const auto set_b = classes.set(b);
    std::size_t shared = 0;
    bool shares_long_token = false;
    for (auto it_a = set_a.begin(), it_b = set_b.begin(); it_a != set_a.end() && it_b != set_b.end();) {
        if (*it_a < *it_b) {
            ++it_a;
        } else if (*it_b < *it_a) {
            ++it_b;
        } else {
            ++shared;
            shares_long_token = shares_long_token || classes.is_long(*it_a);
            ++it_a;
            ++it_b;
        }
    }
    return token_counts_are_similar(set_a.size(), set_b.size(), shared, shares_long_token);
}

bool is_similar_to_itself(const TokenClasses& classes, std::size_t token_class) {
    const std::size_t size = classes.set(token_class).size();
    return token_counts_are_similar(size, size, size, classes.short_token_count(token_class) != size);
}

bool is_indexed(const TokenClasses& classes, std::size_t token_class) {
    return classes.short_token_count(token_class) <= MAX_INDEXED_SHORT_TOKENS;
}

void join_holders_of_long_tokens(const TokenClasses& classes, DisjointSets& joined) {
    for (TokenId token = 0; token < classes.token_count(); ++token) {
        if (!classes.is_long(token)) continue;
        const auto holders = classes.holders(token);
        for (std::size_t holder : holders) joined.unite(holders.front(), holder);
    }
}

// The short tokens of the class's set that come after the token, one by one.
template <class Visit>
void for_each_later_short_token(const TokenClasses& classes, std::size_t token_class, TokenId after, Visit visit) {
    const auto set = classes.set(token_class);
    for (auto it = std::upper_bound(set.begin(), set.end(), after); it != set.end(); ++it)
        if (!classes.is_long(*it)) visit(*it);
}

// Joins the holders of a pair of short tokens that are similar by sharing
// it, and the holders of each triple that adds a later token to the pair.
void join_holders_of_pair(const TokenClasses& classes, const std::vector<std::size_t>& holders, TokenId second_token,
                          std::vector<std::size_t>& first_holder_of_token, DisjointSets& joined) {
    const std::size_t smallest = *std::min_element(holders.begin(), holders.end(), [&](std::size_t a, std::size_t b) {
        return classes.set(a).size() < classes.set(b).size();
    });
    const std::size_t smallest_size = classes.set(smallest).size();
    for (std::size_t holder : holders) {
        if (holder != smallest &&
            token_counts_are_similar(smallest_size, classes.set(holder).size(), SHARED_TOKENS_FOR_RATIOS, false))
            joined.unite(smallest, holder);
    }

    std::vector<TokenId> third_tokens;
    for (std::size_t holder : holders) {
        for_each_later_short_token(classes, holder, second_token, [&](TokenId third) {
            std::size_t& first = first_holder_of_token[third];
            if (first == NONE) {
                first = holder;
                third_tokens.push_back(third);
            } else {
                joined.unite(first, holder);
            }
        });
    }
    for (TokenId third : third_tokens) first_holder_of_token[third] = NONE;
}

// Walks every pair of short tokens that two or more indexed classes share.
void join_holders_of_shared_pairs(const TokenClasses& classes, DisjointSets& joined) {
    std::vector<std::vector<std::size_t>> holders_with_second(classes.token_count());
    std::vector<std::size_t> first_holder_of_token(classes.token_count(), NONE);
    std::vector<TokenId> second_tokens;
    for (TokenId first = 0; first < classes.token_count(); ++first) {
        if (classes.is_long(first) || classes.holders(first).size() < 2) continue;
        for (std::size_t holder : classes.holders(first)) {
            if (!is_indexed(classes, holder)) continue;
            for_each_later_short_token(classes, holder, first, [&](TokenId second) {
                if (holders_with_second[second].empty()) second_tokens.push_back(second);
                holders_with_second[second].push_back(holder);
            });
        }
        for (TokenId second : second_tokens) {
            if (holders_with_second[second].size() >= 2)
                join_holders_of_pair(classes, holders_with_second[second], second, first_holder_of_token, joined);
            holders_with_second[second].clear();
        }
        second_tokens.clear();
    }
}

// Tests each class with too many short tokens for the pair index against
// every class that shares a short token with it.
void join_unindexed_classes(const TokenClasses& classes, DisjointSets& joined) {
    std::vector<std::size_t> last_tested_with(classes.class_count(), NONE);
    for (std::size_t a = 0; a < classes.class_count(); ++a) {
        if (is_indexed(classes, a)) continue;
        for (TokenId token : classes.set(a)) {
            if (classes.is_long(token)) continue;
            for (std::size_t b : classes.holders(token)) {
                if (b == a || last_tested_with[b] == a) continue;
                last_tested_with[b] = a;
                if (joined.find(a) != joined.find(b) && classes_are_similar(classes, a, b)) joined.unite(a, b);
            }
        }
    }
}

}  // namespace

std::vector<std::size_t> _connected_titles(const std::vector<std::string_view>& titles) {
    const TokenClasses classes(titles);
    DisjointSets joined(classes.class_count());
    join_holders_of_long_tokens(classes, joined);
    join_holders_of_shared_pairs(classes, joined);
    join_unindexed_classes(classes, joined);

    std::vector<std::size_t> topics(titles.size());
    std::vector<std::size_t> topic_of_root(classes.class_count(), NONE);
    std::size_t topic_count = 0;
    for (std::size_t position = 0; position < titles.size(); ++position) {
        const std::size_t token_class = classes.class_of(position);
        // A title without tokens or with a single short one is similar to no
        // other title, not even to an equal one: a topic of its own.
        if (!is_similar_to_itself(classes, token_class)) {
            topics[position] = topic_count++;
            continue;
        }
        std::size_t& topic = topic_of_root[joined.find(token_class)];
        if (topic == NONE) topic = topic_count++;
        topics[position] = topic;
    }
    return topics;
}

}  // namespace tessholm::detail
