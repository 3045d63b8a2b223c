// The summary of a topic: an extract of its members' readable summaries, or,
// when no member's page could be read, a fixed text naming the feed titles.
#include <algorithm>

#include "tessholm/analysis/summarizer.h"
#include "tessholm/topics/detail.h"
#include "tessholm/topics/topics.h"

namespace tessholm::detail {
namespace {

// Summaries that were made from the feed's preview say nothing of their own.
constexpr std::string_view FEED_PREVIEW_MARK = "RSS-Vorschau";

bool has_usable_summary(const ArticleRecord& record) {
    return record.content_available && !record.summary.empty() && !record.summary.starts_with(FEED_PREVIEW_MARK);
}

// The first distinct titles in member order, joined with "; ".
std::string title_list(const std::vector<const ArticleRecord*>& members) {
    std::vector<std::string_view> titles;
    for (const ArticleRecord* member : members) {
        if (titles.size() == FALLBACK_SUMMARY_TITLES) break;
        if (std::find(titles.begin(), titles.end(), member->title) == titles.end()) titles.push_back(member->title);
    }
    std::string list;
    for (std::string_view title : titles) {
        if (!list.empty()) list += "; ";
        list += title;
    }
    return list;
}

}  // namespace

std::string _compose_topic_summary(const std::vector<const ArticleRecord*>& members, std::string_view label) {
    std::size_t joined_size = 0;
    for (const ArticleRecord* member : members) joined_size += member->summary.size() + 1;
    std::string joined;
    joined.reserve(joined_size);
    for (const ArticleRecord* member : members) {
        if (!has_usable_summary(*member)) continue;
        if (!joined.empty()) joined += ' ';
        joined += member->summary;
    }
    if (!joined.empty()) {
        std::string extract = summarize_text(joined, TOPIC_SUMMARY_SENTENCES).summary;
        if (!extract.empty()) return std::string(label) + ". " + extract;
    }

    const std::string label_text(label);
    if (members.size() == 1) {
        return "Der Beitrag behandelt das Thema \"" + label_text +
               "\". Der Originaltext war beim Abruf nicht zugänglich; die RSS-Vorschau lautet: " + title_list(members) +
               ".";
    }
    return "Das Thema \"" + label_text + "\" wird in " + std::to_string(members.size()) +
           " Beiträgen aufgegriffen. Die verfügbaren Vorschauen nennen: " + title_list(members) +
           ". Für eine belastbare Detailbewertung müssen die Originaltexte geöffnet werden.";
}

}  // namespace tessholm::detail
