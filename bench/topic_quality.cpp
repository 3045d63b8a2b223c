// How well topic grouping finds events: B-cubed precision and recall of
// build_topic_groups over headlines labelled by event.
//
//   topic_quality [corpus folder] [--dump records.json]
//
// The labelled headlines are a year of island news of our own
// (topics/island_year.tsv) and real headlines of the feeds in the corpus
// folder (default ../shared/corpus beside the project), named by
// topics/corpus_events.tsv. Each set is grouped alone and once more among all
// items the program reads from the corpus feeds. B-cubed counts, for every
// labelled headline, the share of its topic's labelled headlines that report
// its event (precision) and the share of its event's headlines that its topic
// holds (recall); unlabelled corpus items take part in the grouping only.
#include "tessholm/intake/feed_parser.h"
#include "tessholm/json/json.h"
#include "tessholm/net/web_address.h"
#include "tessholm/text/html_tokenizer.h"
#include "tessholm/text/text.h"
#include "tessholm/topics/topics.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;
using namespace tessholm;

namespace {

// The program's clock when it read the corpus feeds: items without a
// readable date are dated by it.
constexpr const char* CORPUS_FETCH_TIME = "2026-12-18T08:00:00+00:00";

struct Labelled {
    ArticleRecord record;
    std::string set;    // empty for an unlabelled corpus item
    std::string event;  // unique within its set
};

std::vector<std::vector<std::string>> tsv_rows(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

ArticleRecord record_of(std::string url, std::string title, std::string source, std::string published,
                        std::string fetched_at) {
    ArticleRecord record;
    record.record_id = record_id(url);
    record.title = std::move(title);
    record.url = url;
    record.final_url = std::move(url);
    record.source = std::move(source);
    record.published = std::move(published);
    record.fetched_at = std::move(fetched_at);
    return record;
}

// The headlines that Google News lists in an item's description: the text of
// each link and of the publisher's font element after it.
class RelatedHeadlines : public HtmlEventHandler {
public:
    std::vector<std::pair<std::string, std::string>> entries;  // title, publisher

    void start_tag(std::string_view name, const HtmlAttributes&) override {
        if (name == "a") in_link_ = true, entries.emplace_back();
        if (name == "font") in_font_ = true;
    }
    void end_tag(std::string_view name) override {
        if (name == "a") in_link_ = false;
        if (name == "font") in_font_ = false;
    }
    void text(std::string_view chunk) override {
        if (entries.empty()) return;
        if (in_link_) entries.back().first += chunk;
        if (in_font_) entries.back().second += chunk;
    }

private:
    bool in_link_ = false;
    bool in_font_ = false;
};

struct Corpus {
    std::vector<Labelled> items;  // what the program reads, labelled where named
    std::vector<Labelled> related;
    std::size_t feed_items = 0;
};

Corpus read_corpus(const fs::path& corpus, const fs::path& labels_file) {
    struct FeedLabels {
        std::string set;
        bool related = false;
        std::map<std::string, std::string> events;
    };
    std::map<std::string, FeedLabels> labelled;
    for (const auto& row : tsv_rows(labels_file)) {
        if (row.at(0) == "feed") labelled[row.at(2)] = {row.at(1), row.at(3) == "related", {}};
        else labelled.at(row.at(0)).events[row.at(1)] = row.at(2);
    }

    Corpus result;
    std::vector<fs::path> feeds;
    for (const auto& entry : fs::directory_iterator(corpus / "feeds")) feeds.push_back(entry.path());
    std::sort(feeds.begin(), feeds.end());
    for (const fs::path& feed : feeds) {
        const std::string name = feed.filename().string();
        std::vector<FeedItem> items;
        try {
            items = parse_feed(file_text(feed), "https://corpus.example/" + name);
        } catch (const FeedError&) {
            continue;
        }
        result.feed_items += items.size();
        const auto labels = labelled.find(name);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const FeedItem& item = items[i];
            Labelled entry{record_of(item.url, item.title, item.source, item.published, CORPUS_FETCH_TIME), "", ""};
            if (labels == labelled.end()) {
                result.items.push_back(std::move(entry));
                continue;
            }
            const FeedLabels& feed_labels = labels->second;
            if (!feed_labels.related) {
                const auto event = feed_labels.events.find(std::to_string(i));
                entry.set = feed_labels.set;
                entry.event = event != feed_labels.events.end() ? event->second : name + "#" + std::to_string(i);
                result.items.push_back(std::move(entry));
                continue;
            }
            // The item's own headline is the first related one.
            RelatedHeadlines related;
            tokenize_html(item.summary, related);
            for (std::size_t j = 0; j < related.entries.size(); ++j) {
                const std::string key = std::to_string(i) + "." + std::to_string(j);
                const auto event = feed_labels.events.find(key);
                const std::string title = clean_text(related.entries[j].first);
                const std::string source = clean_text(related.entries[j].second);
                // The list ends in a link to the story's full coverage, without a publisher.
                if (title.empty() || source.empty()) continue;
                result.related.push_back(
                    {record_of("https://related.example/" + name + "/" + key, title + " - " + source, source,
                               item.published, CORPUS_FETCH_TIME),
                     feed_labels.set,
                     event != feed_labels.events.end() ? event->second : name + "#" + std::to_string(i)});
            }
        }
    }
    return result;
}

std::vector<Labelled> read_island_year(const fs::path& file) {
    std::vector<Labelled> island;
    const auto rows = tsv_rows(file);
    for (std::size_t i = 1; i < rows.size(); ++i) {  // row 0 names the columns
        const auto& row = rows[i];
        island.push_back(
            {record_of("https://island.example/" + std::to_string(i), row.at(3), row.at(2), row.at(1), row.at(1)),
             "island", row.at(0)});
    }
    return island;
}

struct Scores {
    double precision = 0;
    double recall = 0;
    std::size_t headlines = 0;
    std::size_t events = 0;
    std::size_t topics = 0;         // topics that hold a headline of the set
    std::size_t largest_topic = 0;  // members, labelled or not
};

// B-cubed over the labelled headlines of `set`; topics count labelled
// headlines of every set, so that a join across sets is a fault too.
Scores b_cubed(const std::vector<Labelled>& entries, const std::vector<TopicGroup>& topics, const std::string& set) {
    std::unordered_map<std::string, const Labelled*> by_id;
    for (const Labelled& entry : entries) by_id[entry.record.record_id] = &entry;
    std::map<std::pair<std::string, std::string>, std::size_t> event_sizes;
    for (const Labelled& entry : entries)
        if (!entry.set.empty()) ++event_sizes[{entry.set, entry.event}];

    Scores scores;
    for (const TopicGroup& topic : topics) {
        std::map<std::pair<std::string, std::string>, std::size_t> in_topic;
        std::size_t labelled = 0;
        for (const auto& id : topic.article_ids) {
            const Labelled& entry = *by_id.at(id);
            if (entry.set.empty()) continue;
            ++in_topic[{entry.set, entry.event}];
            ++labelled;
        }
        bool holds_set = false;
        for (const auto& [event, count] : in_topic) {
            if (event.first != set) continue;
            holds_set = true;
            scores.precision += static_cast<double>(count * count) / static_cast<double>(labelled);
            scores.recall += static_cast<double>(count * count) / static_cast<double>(event_sizes.at(event));
            scores.headlines += count;
        }
        if (holds_set) {
            ++scores.topics;
            scores.largest_topic = std::max(scores.largest_topic, topic.article_ids.size());
        }
    }
    for (const auto& [event, size] : event_sizes)
        if (event.first == set) ++scores.events;
    scores.precision /= static_cast<double>(scores.headlines);
    scores.recall /= static_cast<double>(scores.headlines);
    return scores;
}

void print_scores(const std::string& set, const std::string& company, const Scores& s) {
    std::printf("%-9s %-14s %5zu %5zu %6zu %8zu   %.3f  %.3f  %.3f\n", set.c_str(), company.c_str(), s.headlines,
                s.events, s.topics, s.largest_topic, s.precision, s.recall,
                2 * s.precision * s.recall / (s.precision + s.recall));
}

void dump(const std::vector<Labelled>& entries, const std::vector<TopicGroup>& topics, const fs::path& path) {
    std::unordered_map<std::string, std::size_t> topic_of;
    for (std::size_t t = 0; t < topics.size(); ++t)
        for (const auto& id : topics[t].article_ids) topic_of[id] = t;
    Json list = Json::array();
    for (const Labelled& entry : entries)
        list.push_back({{"id", entry.record.record_id},
                        {"title", entry.record.title},
                        {"source", entry.record.source},
                        {"published", entry.record.published},
                        {"fetched_at", entry.record.fetched_at},
                        {"set", entry.set},
                        {"event", entry.event},
                        {"topic", topic_of.at(entry.record.record_id)}});
    std::ofstream(path) << serialize_json(list);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::path(__FILE__).parent_path();
    fs::path corpus = here / ".." / ".." / "shared" / "corpus";
    fs::path dump_path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dump" && i + 1 < argc) dump_path = argv[++i];
        else corpus = arg;
    }
    if (!fs::is_directory(corpus / "feeds")) {
        std::cerr << "no corpus feeds in " << corpus << "\n";
        return 1;
    }
    const Corpus real = read_corpus(corpus, here / "topics" / "corpus_events.tsv");
    const std::vector<Labelled> island = read_island_year(here / "topics" / "island_year.tsv");

    // Everything together: the corpus items (those whose related headlines
    // stand for them left out), the related headlines and the island's year.
    std::set<std::string> related_sets;
    for (const Labelled& entry : real.related) related_sets.insert(entry.set);
    std::vector<Labelled> all;
    for (const Labelled& entry : real.items) all.push_back(entry);
    all.insert(all.end(), real.related.begin(), real.related.end());
    all.insert(all.end(), island.begin(), island.end());
    std::vector<ArticleRecord> all_records;
    for (const Labelled& entry : all) all_records.push_back(entry.record);
    const auto all_topics = build_topic_groups(all_records);
    if (!dump_path.empty()) dump(all, all_topics, dump_path);

    std::printf(
        "corpus: %zu feed items; grouped with %zu related headlines and %zu island headlines: %zu records, "
        "%zu topics\n",
        real.feed_items, real.related.size(), island.size(), all_records.size(), all_topics.size());
    std::vector<std::size_t> sizes;
    for (const TopicGroup& topic : all_topics) sizes.push_back(topic.article_ids.size());
    std::sort(sizes.rbegin(), sizes.rend());
    std::printf("largest topics:");
    for (std::size_t i = 0; i < std::min<std::size_t>(8, sizes.size()); ++i) std::printf(" %zu", sizes[i]);
    std::printf("\n\nset       grouped        heads  evts topics  largest   prec   rec    F1\n");

    std::set<std::string> sets;
    for (const Labelled& entry : all)
        if (!entry.set.empty()) sets.insert(entry.set);
    Scores overall_alone, overall_among;
    for (const std::string& set : sets) {
        std::vector<Labelled> alone;
        std::vector<ArticleRecord> records;
        for (const Labelled& entry : all)
            if (entry.set == set) alone.push_back(entry), records.push_back(entry.record);
        const Scores by_itself = b_cubed(alone, build_topic_groups(records), set);
        const Scores among = b_cubed(all, all_topics, set);
        print_scores(set, "alone", by_itself);
        print_scores(set, "among corpus", among);
        for (auto [total, part] : {std::pair{&overall_alone, &by_itself}, std::pair{&overall_among, &among}}) {
            total->precision += part->precision * static_cast<double>(part->headlines);
            total->recall += part->recall * static_cast<double>(part->headlines);
            total->headlines += part->headlines;
            total->events += part->events;
            total->topics += part->topics;
            total->largest_topic = std::max(total->largest_topic, part->largest_topic);
        }
    }
    for (Scores* total : {&overall_alone, &overall_among}) {
        total->precision /= static_cast<double>(total->headlines);
        total->recall /= static_cast<double>(total->headlines);
    }
    print_scores("all", "alone", overall_alone);
    print_scores("all", "among corpus", overall_among);
    return 0;
}
