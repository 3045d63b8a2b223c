// Records that are one article: the same page reached through two feed links
// (a Google News search and a Google Alert name the same report). They were
// read at the same publisher address, their titles are similar by the
// grouping's rule and they are dated close together, as topics compare
// titles: the title test keeps apart the many links that end on one home or
// log-in page, the time test a page that a publisher fills anew (a ticker,
// the weather).
#include <algorithm>
#include <functional>
#include <numeric>
#include <string_view>
#include <vector>

#include "tessholm/topics/detail.h"
#include "tessholm/topics/topics.h"

namespace tessholm::detail {
namespace {

// Joins the records of one address (positions ascending) into articles: each
// record joins the first one before it whose title is similar and whose
// date-time is close, and the record fetched first stands for the article:
// the one the reader met first, whose read mark and "new" the article keeps.
void join_articles_at_one_address(const std::vector<const ArticleRecord*>& sorted,
                                  const std::vector<TopicDateTime>& times, const std::vector<std::size_t>& positions,
                                  std::vector<std::size_t>& stands_for) {
    std::vector<TopicTokens> tokens;
    for (std::size_t position : positions)
        tokens.push_back(_topic_tokens(_title_without_source(sorted[position]->title, sorted[position]->source)));
    std::vector<std::size_t> first(positions.size());
    std::iota(first.begin(), first.end(), 0);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (first[i] != i) continue;
        for (std::size_t j = i + 1; j < positions.size(); ++j)
            if (first[j] == j && _topics_are_close(times[positions[i]], times[positions[j]]) &&
                _topics_are_similar(tokens[i], tokens[j]))
                first[j] = i;
    }
    std::vector<std::size_t> chosen(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        std::size_t& best = chosen[first[i]];
        if (first[i] == i || sorted[positions[i]]->fetched_at < sorted[positions[best]]->fetched_at) best = i;
    }
    for (std::size_t i = 0; i < positions.size(); ++i) stands_for[positions[i]] = positions[chosen[first[i]]];
}

}  // namespace

std::vector<std::size_t> _same_articles(const std::vector<const ArticleRecord*>& sorted,
                                        const std::vector<TopicDateTime>& times) {
    std::vector<std::size_t> stands_for(sorted.size());
    std::iota(stands_for.begin(), stands_for.end(), 0);
    // The records with an address, by the address's hash: records of one
    // address lie side by side, in sorted order (one flat list, no map: a
    // large store is grouped with little memory).
    std::vector<std::pair<std::size_t, std::size_t>> by_hash;  // hash, position
    by_hash.reserve(sorted.size());
    const std::hash<std::string_view> hash;
    for (std::size_t position = 0; position < sorted.size(); ++position)
        if (!sorted[position]->final_url.empty()) by_hash.emplace_back(hash(sorted[position]->final_url), position);
    std::sort(by_hash.begin(), by_hash.end());

    std::vector<std::size_t> positions;
    for (std::size_t begin = 0, end; begin < by_hash.size(); begin = end) {
        for (end = begin + 1; end < by_hash.size() && by_hash[end].first == by_hash[begin].first;) ++end;
        if (end - begin < 2) continue;
        // Equal hashes of different addresses are rare: each address of the run on its own.
        std::vector<bool> taken(end - begin, false);
        for (std::size_t first = begin; first < end; ++first) {
            if (taken[first - begin]) continue;
            const std::string& address = sorted[by_hash[first].second]->final_url;
            positions.clear();
            for (std::size_t other = first; other < end; ++other) {
                if (taken[other - begin] || sorted[by_hash[other].second]->final_url != address) continue;
                taken[other - begin] = true;
                positions.push_back(by_hash[other].second);
            }
            if (positions.size() > 1) join_articles_at_one_address(sorted, times, positions, stands_for);
        }
    }
    return stands_for;
}

}  // namespace tessholm::detail
