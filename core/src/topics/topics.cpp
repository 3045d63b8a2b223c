// Grouping of the records into topics: the connected parts of the relation
// "titles are similar", ordered by their newest records.
//
// The store is never pruned, so comparing every pair of records would grow
// with the square of the store. Instead records with the same token set form
// one class, and only classes that share a token are ever compared: a shared
// long token joins classes at once, a shared short token leads to a test.
// The groups and their order are those of comparing every pair.
#include "tessholm/topics/topics.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include "tessholm/net/web_address.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"
#include "tessholm/topics/detail.h"

namespace tessholm {
namespace {

using detail::TopicDateTime;
using TokenId = std::uint32_t;
using TokenIds = std::vector<TokenId>;  // sorted ascending

// Union–find over positions; find walks to the root with path halving.
class DisjointSets {
public:
    explicit DisjointSets(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }

    std::size_t find(std::size_t position) {
        while (parent_[position] != position) {
            parent_[position] = parent_[parent_[position]];
            position = parent_[position];
        }
        return position;
    }

    void unite(std::size_t a, std::size_t b) {
        const std::size_t root_a = find(a);
        const std::size_t root_b = find(b);
        if (root_a != root_b) parent_[root_b] = root_a;
    }

private:
    std::vector<std::size_t> parent_;
};

struct TokenIdsHash {
    std::size_t operator()(const TokenIds& ids) const {
        std::size_t hash = ids.size();
        for (TokenId id : ids) hash = hash * 1000003u ^ id;
        return hash;
    }
};

// The distinct token sets of the records, each a class; tokens are numbered.
struct TokenClasses {
    std::vector<TokenIds> sets;                                // per class
    std::vector<std::size_t> class_of;                         // per record position
    std::vector<bool> token_is_long;                           // per token id
    std::vector<std::vector<std::size_t>> classes_with_token;  // per token id, ascending
};

TokenClasses classify_titles(const std::vector<const ArticleRecord*>& records) {
    TokenClasses classes;
    std::unordered_map<std::string, TokenId> token_ids;
    std::unordered_map<TokenIds, std::size_t, TokenIdsHash> class_of_set;
    std::unordered_map<std::string_view, std::size_t> class_of_title;  // titles repeat; tokenise each once
    class_of_title.reserve(records.size());
    class_of_set.reserve(records.size());
    classes.class_of.reserve(records.size());
    for (const ArticleRecord* record : records) {
        if (auto known = class_of_title.find(record->title); known != class_of_title.end()) {
            classes.class_of.push_back(known->second);
            continue;
        }
        TokenIds ids;
        for (const auto& token : detail::_topic_tokens(record->title)) {
            auto [entry, added] = token_ids.try_emplace(token, static_cast<TokenId>(token_ids.size()));
            if (added) {
                classes.token_is_long.push_back(code_point_count(token) >= LONG_SHARED_TOKEN_LENGTH);
                classes.classes_with_token.emplace_back();
            }
            ids.push_back(entry->second);
        }
        std::sort(ids.begin(), ids.end());
        auto [entry, added] = class_of_set.try_emplace(ids, classes.sets.size());
        if (added) {
            for (TokenId id : ids) classes.classes_with_token[id].push_back(classes.sets.size());
            classes.sets.push_back(std::move(ids));
        }
        class_of_title.emplace(record->title, entry->second);
        classes.class_of.push_back(entry->second);
    }
    return classes;
}

bool classes_are_similar(const TokenClasses& classes, std::size_t a, std::size_t b) {
    const TokenIds& set_a = classes.sets[a];
    const TokenIds& set_b = classes.sets[b];
    std::size_t shared = 0;
    bool shares_long_token = false;
    for (auto it_a = set_a.begin(), it_b = set_b.begin(); it_a != set_a.end() && it_b != set_b.end();) {
        if (*it_a < *it_b) {
            ++it_a;
        } else if (*it_b < *it_a) {
            ++it_b;
        } else {
            ++shared;
            shares_long_token = shares_long_token || classes.token_is_long[*it_a];
            ++it_a;
            ++it_b;
        }
    }
    return detail::token_counts_are_similar(set_a.size(), set_b.size(), shared, shares_long_token);
}

bool is_similar_to_itself(const TokenClasses& classes, std::size_t token_class) {
    const TokenIds& set = classes.sets[token_class];
    const bool has_long_token =
        std::any_of(set.begin(), set.end(), [&](TokenId token) { return classes.token_is_long[token]; });
    return detail::token_counts_are_similar(set.size(), set.size(), set.size(), has_long_token);
}

// Joins every two classes whose token sets are similar.
void link_similar_classes(const TokenClasses& classes, DisjointSets& joined) {
    // A shared long token makes two sets similar whatever else they hold.
    for (std::size_t token = 0; token < classes.classes_with_token.size(); ++token) {
        if (!classes.token_is_long[token]) continue;
        const auto& holders = classes.classes_with_token[token];
        for (std::size_t holder : holders) joined.unite(holders.front(), holder);
    }
    // Otherwise only classes sharing a short token can be similar; test each such pair once.
    constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::vector<std::size_t> last_tested_with(classes.sets.size(), NONE);
    // Once all later holders of a token share a holder's topic, so do the
    // holders after any of them: the token needs no further look.
    std::vector<bool> token_settled(classes.token_is_long.size(), false);
    for (std::size_t a = 0; a < classes.sets.size(); ++a) {
        std::size_t root_a = joined.find(a);
        for (TokenId token : classes.sets[a]) {
            if (classes.token_is_long[token] || token_settled[token]) continue;
            const auto& holders = classes.classes_with_token[token];
            bool all_joined = true;
            for (auto it = std::upper_bound(holders.begin(), holders.end(), a); it != holders.end(); ++it) {
                const std::size_t b = *it;
                // Most candidates are joined already once the large topics have formed.
                if (joined.find(b) == root_a) continue;
                if (last_tested_with[b] != a) {
                    last_tested_with[b] = a;
                    if (classes_are_similar(classes, a, b)) {
                        joined.unite(a, b);
                        root_a = joined.find(a);
                        continue;
                    }
                }
                all_joined = false;
            }
            if (all_joined) token_settled[token] = true;
        }
    }
}

// Record positions newest first; equal date-times keep the input order.
std::vector<const ArticleRecord*> newest_first(const std::vector<ArticleRecord>& records) {
    std::vector<std::pair<TopicDateTime, const ArticleRecord*>> dated;
    dated.reserve(records.size());
    for (const auto& record : records) dated.emplace_back(detail::_topic_datetime(record), &record);
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const ArticleRecord*> sorted;
    sorted.reserve(dated.size());
    for (const auto& entry : dated) sorted.push_back(entry.second);
    return sorted;
}

// The members of each group in sorted order, groups ordered by their first member.
std::vector<std::vector<const ArticleRecord*>> connected_groups(const std::vector<const ArticleRecord*>& sorted) {
    const TokenClasses classes = classify_titles(sorted);
    DisjointSets joined(classes.sets.size());
    link_similar_classes(classes, joined);

    std::vector<std::vector<const ArticleRecord*>> groups;
    std::vector<std::size_t> group_of_root(classes.sets.size(), static_cast<std::size_t>(-1));
    for (std::size_t position = 0; position < sorted.size(); ++position) {
        const std::size_t token_class = classes.class_of[position];
        // A record without tokens or with a single short one is similar to no
        // other record, not even to one with the same title: a topic of its own.
        if (!is_similar_to_itself(classes, token_class)) {
            groups.push_back({sorted[position]});
            continue;
        }
        std::size_t& group = group_of_root[joined.find(token_class)];
        if (group == static_cast<std::size_t>(-1)) {
            group = groups.size();
            groups.emplace_back();
        }
        groups[group].push_back(sorted[position]);
    }
    return groups;
}

TopicGroup make_topic(const std::vector<const ArticleRecord*>& members, const RecordIdSet& new_ids) {
    const ArticleRecord& newest = *members.front();
    TopicGroup topic;
    std::set<std::string> categories;
    for (const ArticleRecord* member : members) {
        topic.article_ids.push_back(member->record_id);
        topic.links.push_back(member->final_url);
        if (new_ids.contains(member->record_id)) ++topic.new_article_count;
        categories.insert(member->categories.begin(), member->categories.end());
    }
    topic.topic_id = topic_id(topic.article_ids);
    topic.label = detail::_topic_label(newest);
    topic.newest_published = newest.published.empty() ? newest.fetched_at : newest.published;
    topic.newest_seen = newest.fetched_at;
    topic.summary = detail::_compose_topic_summary(members, topic.label);
    topic.categories.assign(categories.begin(), categories.end());
    return topic;
}

// The topics newest first by their date-times; equal ones keep their order.
void sort_newest_first(std::vector<TopicGroup>& topics) {
    std::vector<std::pair<TopicDateTime, std::size_t>> dated;
    dated.reserve(topics.size());
    for (std::size_t i = 0; i < topics.size(); ++i) dated.emplace_back(detail::_topic_value_datetime(topics[i]), i);
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<TopicGroup> sorted;
    sorted.reserve(topics.size());
    for (const auto& entry : dated) sorted.push_back(std::move(topics[entry.second]));
    topics = std::move(sorted);
}

}  // namespace

std::vector<TopicGroup> build_topic_groups(const std::vector<ArticleRecord>& records, const RecordIdSet& new_ids) {
    std::vector<TopicGroup> topics;
    for (const auto& members : connected_groups(newest_first(records))) topics.push_back(make_topic(members, new_ids));
    return topics;
}

std::vector<TopicGroup> _sorted_topics(const std::vector<TopicGroup>& topics) {
    std::vector<TopicGroup> new_topics;
    std::vector<TopicGroup> known_topics;
    for (const auto& topic : topics) (topic.new_article_count != 0 ? new_topics : known_topics).push_back(topic);
    sort_newest_first(new_topics);
    sort_newest_first(known_topics);
    new_topics.insert(new_topics.end(), std::make_move_iterator(known_topics.begin()),
                      std::make_move_iterator(known_topics.end()));
    return new_topics;
}

std::string topic_id(const std::vector<std::string>& article_ids) {
    std::string joined;
    joined.reserve(article_ids.size() * (article_ids.empty() ? 0 : article_ids.front().size() + 1));
    for (std::size_t i = 0; i < article_ids.size(); ++i) {
        if (i > 0) joined += '|';
        joined += article_ids[i];
    }
    return sha256_hex(joined).substr(0, TOPIC_ID_LENGTH);
}

}  // namespace tessholm
