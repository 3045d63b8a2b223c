/*
 * Ranks relevance labels and finds a topic's highest one; articles without a record are skipped,
 * the first of equal ranks stays, and rank 0 never replaces the empty result.
 */
#include "topics/topic_relevance.h"

namespace tessholm {

int relevance_rank(std::string_view label) {
    if (label == "hoch") return 3;
    if (label == "mittel") return 2;
    if (label == "niedrig") return 1;
    return 0;
}

std::string_view topic_relevance(const TopicGroup& topic, const RecordIndex& records) {
    std::string_view highest;
    int highest_rank = 0;
    for (const std::string& id : topic.article_ids) {
        const ArticleRecord* record = records.find(id);
        if (record == nullptr) continue;
        if (const int rank = relevance_rank(record->relevance_label); rank > highest_rank) {
            // A view into the record's own text, valid only as long as the records are.
            highest = record->relevance_label;
            highest_rank = rank;
        }
    }
    return highest;
}

}  // namespace tessholm
