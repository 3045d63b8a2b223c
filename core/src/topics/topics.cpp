// Grouping of the records into topics: the connected parts of the relation
// "titles are similar and close in time" (found in connected_titles.cpp),
// ordered by their newest records.
#include "tessholm/topics/topics.h"

#include <algorithm>
#include <string_view>

#include "tessholm/parallel_work.h"
#include "tessholm/record_index.h"
#include "tessholm/text/text.h"
#include "tessholm/topics/detail.h"

namespace tessholm {
namespace {

using detail::TopicDateTime;

// A record with its date-time.
struct DatedRecord {
    // The pointer borrows from the caller's record vector, which must neither be destroyed nor
    // reallocated while the groups are being built.
    TopicDateTime time;
    const ArticleRecord* record;
};

// The records newest first; equal date-times keep the input order.
std::vector<DatedRecord> newest_first(const std::vector<ArticleRecord>& records) {
    // Sized in full beforehand so that each index writes only its own slot and the vector never
    // grows during the divided work.
    std::vector<DatedRecord> dated(records.size());
    in_parts(records.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) dated[i] = {detail::_topic_datetime(records[i]), &records[i]};
    });
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.time > b.time; });
    return dated;
}

// One article of the store: the record that stands for it and the others
// that are the same article (read at the same address under similar titles).
struct Article {
    // Time and record are those of the representative; the others add neither a title to the
    // grouping nor text to the summary, only their ids.
    TopicDateTime time;
    const ArticleRecord* record;
    std::vector<const ArticleRecord*> others;
};

// The articles of the sorted records, in the order of the records that stand for them.
std::vector<Article> articles_of(const std::vector<DatedRecord>& sorted) {
    std::vector<const ArticleRecord*> records(sorted.size());
    std::vector<TopicDateTime> times(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        records[i] = sorted[i].record;
        times[i] = sorted[i].time;
    }
    // An entry equal to its own position marks a representative; any other entry gives the
    // position of the record's representative. With {0, 1, 0, 3}, positions 0, 1 and 3 become
    // articles 0, 1 and 2, and record 2 joins the others of article 0.
    const std::vector<std::size_t> stands_for = detail::_same_articles(records, times);
    std::vector<std::size_t> article_of(sorted.size());
    std::vector<Article> articles;
    for (std::size_t position = 0; position < sorted.size(); ++position) {
        if (stands_for[position] != position) continue;
        article_of[position] = articles.size();
        articles.push_back({sorted[position].time, sorted[position].record, {}});
    }
    // A second pass, so that every representative already has its index in article_of. An entry
    // must name a position that stands for itself: article_of stays 0 elsewhere, and the record
    // would land in the first article.
    for (std::size_t position = 0; position < sorted.size(); ++position)
        if (stands_for[position] != position)
            articles[article_of[stands_for[position]]].others.push_back(sorted[position].record);
    return articles;
}

// The members of each group in sorted order, groups ordered by their first member.
std::vector<std::vector<const Article*>> connected_groups(const std::vector<Article>& articles) {
    std::vector<std::string_view> titles(articles.size());
    std::vector<TopicDateTime> times(articles.size());
    in_parts(articles.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            titles[i] = detail::_title_without_source(articles[i].record->title, articles[i].record->source);
            times[i] = articles[i].time;
        }
    });
    std::vector<std::vector<const Article*>> groups;
    // Titles and times are parallel to the articles, so a position means the same article in all
    // of them.
    const std::vector<std::size_t> topic_of_title = detail::_connected_titles(titles, times);
    for (std::size_t position = 0; position < articles.size(); ++position) {
        const std::size_t topic = topic_of_title[position];
        // Relies on topics being numbered by first appearance, as in 0, 1, 0, 2: a new number then
        // equals the count of groups so far. A number that skipped ahead would index past the end.
        if (topic == groups.size()) groups.emplace_back();
        groups[topic].push_back(&articles[position]);
    }
    return groups;
}

// Every category of the members once, in ascending order.
std::vector<std::string> member_categories(const std::vector<const ArticleRecord*>& members) {
    // Sorting and removing duplicates works on views into the members' strings; only the distinct
    // names are copied, on return.
    std::vector<std::string_view> categories;
    for (const ArticleRecord* member : members)
        categories.insert(categories.end(), member->categories.begin(), member->categories.end());
    std::sort(categories.begin(), categories.end());
    categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
    return {categories.begin(), categories.end()};
}

// Needs at least one article, since front() is taken. The articles arrive newest first, so the
// first one supplies the label and both dates.
TopicGroup make_topic(const std::vector<const Article*>& articles, const RecordIdSet& new_ids) {
    std::vector<const ArticleRecord*> members;
    for (const Article* article : articles) members.push_back(article->record);
    const ArticleRecord& newest = *members.front();
    TopicGroup topic;
    for (const ArticleRecord* member : members) {
        topic.article_ids.push_back(member->record_id);
        topic.links.push_back(member->final_url);
        if (new_ids.contains(member->record_id)) ++topic.new_article_count;
    }
    const auto has_others = [](const Article* article) { return !article->others.empty(); };
    // same_article_ids stays empty when no article has others. Otherwise it gets one list per
    // article, empty ones included, so that its indexes match those of article_ids.
    if (std::any_of(articles.begin(), articles.end(), has_others)) {
        for (const Article* article : articles) {
            std::vector<std::string>& ids = topic.same_article_ids.emplace_back();
            for (const ArticleRecord* other : article->others) ids.push_back(other->record_id);
        }
    }
    // The id is computed from the finished article_ids, and the label has to be set before the
    // summary, which quotes it.
    topic.topic_id = topic_id(topic.article_ids);
    topic.label = detail::_topic_label(newest);
    topic.newest_published = newest.published.empty() ? newest.fetched_at : newest.published;
    topic.newest_seen = newest.fetched_at;
    topic.summary = detail::_compose_topic_summary(members, topic.label);
    topic.categories = member_categories(members);
    return topic;
}

// The topics newest first by their date-times; equal ones keep their order.
void sort_newest_first(std::vector<const TopicGroup*>& topics) {
    // Each date-time is worked out once here instead of again in every comparison of the sort.
    std::vector<std::pair<TopicDateTime, const TopicGroup*>> dated;
    dated.reserve(topics.size());
    for (const TopicGroup* topic : topics) dated.emplace_back(detail::_topic_value_datetime(*topic), topic);
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < dated.size(); ++i) topics[i] = dated[i].second;
}

}  // namespace

std::vector<TopicGroup> build_topic_groups(const std::vector<ArticleRecord>& records, const RecordIdSet& new_ids) {
    // The groups hold pointers into this vector, so it must live until the topics are made. The
    // sorted list passed in may vanish, as articles point to the records themselves.
    const std::vector<Article> articles = articles_of(newest_first(records));
    const auto groups = connected_groups(articles);
    std::vector<TopicGroup> topics(groups.size());
    // Each topic is made on its own, its summary most of the work.
    in_parts(groups.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) topics[i] = make_topic(groups[i], new_ids);
    });
    return topics;
}

// Only categories are rewritten; ids, label and summary stay as they were. A topic is touched only
// if one of its article_ids has changed, and ids in same_article_ids do not count.
void renew_topic_categories(std::vector<TopicGroup>& topics, const std::vector<ArticleRecord>& records,
                            const RecordIdSet& changed_ids) {
    if (changed_ids.empty()) return;
    const RecordIndex by_id(records);
    for (auto& topic : topics) {
        const auto& ids = topic.article_ids;
        if (std::none_of(ids.begin(), ids.end(), [&](const std::string& id) { return changed_ids.contains(id); }))
            continue;
        std::vector<const ArticleRecord*> members;
        // Ids without a record are passed over, so a topic whose records are all gone ends up with
        // no categories.
        for (const auto& id : ids)
            if (const ArticleRecord* found = by_id.find(id)) members.push_back(found);
        topic.categories = member_categories(members);
    }
}

// Topics with new articles come before all others, even when older; each part is sorted newest
// first by itself. The pointers refer to the caller's vector and last only as long as its elements
// stay in place.
std::vector<const TopicGroup*> _sorted_topics(const std::vector<TopicGroup>& topics) {
    std::vector<const TopicGroup*> new_topics;
    std::vector<const TopicGroup*> known_topics;
    for (const auto& topic : topics) (topic.new_article_count != 0 ? new_topics : known_topics).push_back(&topic);
    sort_newest_first(new_topics);
    sort_newest_first(known_topics);
    new_topics.insert(new_topics.end(), known_topics.begin(), known_topics.end());
    return new_topics;
}

// The ids of the representatives come first, followed by those of the other records article by
// article.
std::vector<std::string> topic_record_ids(const TopicGroup& topic) {
    std::vector<std::string> ids = topic.article_ids;
    for (const auto& others : topic.same_article_ids) ids.insert(ids.end(), others.begin(), others.end());
    return ids;
}

// The order of the ids counts: "a|b" and "b|a" hash differently, so the same members in another
// order give another topic id.
std::string topic_id(const std::vector<std::string>& article_ids) {
    std::string joined;
    // The estimate takes the first id's length for all; a wrong guess costs at most a reallocation
    // or spare room. The inner test keeps front() from being called on an empty list.
    joined.reserve(article_ids.size() * (article_ids.empty() ? 0 : article_ids.front().size() + 1));
    for (std::size_t i = 0; i < article_ids.size(); ++i) {
        if (i > 0) joined += '|';
        joined += article_ids[i];
    }
    return sha256_hex(joined).substr(0, TOPIC_ID_LENGTH);
}

}  // namespace tessholm
