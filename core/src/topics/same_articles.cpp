// Records that are one article: the same page reached through two feed links
// (a Google News search and a Google Alert name the same report). They were
// read at the same publisher address, and their titles are similar by the
// grouping's rule; the title test keeps apart the many links that end on one
// home or log-in page.
#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tessholm/text/utf8.h"
#include "tessholm/topics/detail.h"
#include "tessholm/topics/topics.h"

namespace tessholm::detail {
namespace {

// Whether two sorted token lists are similar by the grouping's rule.
bool token_lists_are_similar(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::size_t shared = 0;
    bool shares_long_token = false;
    for (auto it_a = a.begin(), it_b = b.begin(); it_a != a.end() && it_b != b.end();) {
        if (*it_a < *it_b) {
            ++it_a;
        } else if (*it_b < *it_a) {
            ++it_b;
        } else {
            ++shared;
            shares_long_token = shares_long_token || code_point_count(*it_a) >= LONG_SHARED_TOKEN_LENGTH;
            ++it_a;
            ++it_b;
        }
    }
    return token_counts_are_similar(a.size(), b.size(), shared, shares_long_token);
}

// The records of one address joined into articles: for each, the first of its
// article in `positions` order.
std::vector<std::size_t> articles_at_one_address(const std::vector<const ArticleRecord*>& sorted,
                                                 const std::vector<std::size_t>& positions) {
    std::vector<std::vector<std::string>> tokens;
    for (std::size_t position : positions)
        tokens.push_back(_topic_token_list(_title_without_source(sorted[position]->title, sorted[position]->source)));
    std::vector<std::size_t> first(positions.size());
    std::iota(first.begin(), first.end(), 0);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (first[i] != i) continue;
        for (std::size_t j = i + 1; j < positions.size(); ++j)
            if (first[j] == j && token_lists_are_similar(tokens[i], tokens[j])) first[j] = i;
    }
    return first;
}

}  // namespace

std::vector<std::size_t> _same_articles(const std::vector<const ArticleRecord*>& sorted) {
    std::vector<std::size_t> stands_for(sorted.size());
    std::iota(stands_for.begin(), stands_for.end(), 0);
    std::unordered_map<std::string_view, std::vector<std::size_t>> by_address;
    for (std::size_t position = 0; position < sorted.size(); ++position)
        if (!sorted[position]->final_url.empty()) by_address[sorted[position]->final_url].push_back(position);

    for (const auto& [address, positions] : by_address) {
        if (positions.size() < 2) continue;
        const std::vector<std::size_t> first = articles_at_one_address(sorted, positions);
        // The record fetched first stands for its article: the one the reader
        // met first, whose read mark and "new" the article keeps.
        std::vector<std::size_t> chosen(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            std::size_t& best = chosen[first[i]];
            if (first[i] == i || sorted[positions[i]]->fetched_at < sorted[positions[best]]->fetched_at) best = i;
        }
        for (std::size_t i = 0; i < positions.size(); ++i) stands_for[positions[i]] = positions[chosen[first[i]]];
    }
    return stands_for;
}

}  // namespace tessholm::detail
