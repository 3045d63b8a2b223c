// Finding topics by words. A topic matches a query when every word of the
// query occurs somewhere in the topic's searchable text: its headline, the
// headlines and sources of its articles, its categories and its summary.
// Case does not count (umlauts included), ä, ö, ü and ß match ae, oe, ue and
// ss both ways, and a word may be the start or any
// other part of a longer word, so the list narrows with every letter typed.
#pragma once

#include "tessholm/records.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace tessholm {

// The searchable text of each topic, in the order of groups; records give
// the topics' articles' headlines and sources. Made where the store is
// loaded and grouped, off the window thread.
std::vector<QString> searchable_texts(const std::vector<TopicGroup>& groups, const std::vector<ArticleRecord>& records);

class TopicFilter {
public:
    // The searchable texts of the topics, in the window's order. Keeps the query.
    void set_texts(std::vector<QString> texts);
    // An empty query, or one of blanks only, matches every topic.
    void set_query(const QString& query);

    bool matches(std::size_t position) const { return matches_[position] != 0; }
    std::size_t match_count() const { return match_count_; }
    std::size_t topic_count() const { return texts_.size(); }

private:
    void _match();

    std::vector<QString> texts_;  // one folded text per topic
    QStringList words_;           // the query's folded words
    std::vector<char> matches_;
    std::size_t match_count_ = 0;
};

}  // namespace tessholm
