// How relevant a topic is: the highest relevance label among its articles.
#pragma once

#include "tessholm/record_index.h"
#include "tessholm/records.h"

#include <string_view>

namespace tessholm {

// The rank of a label the analysis gives: "hoch" 3, "mittel" 2, "niedrig" 1;
// any other label, and none, 0.
int relevance_rank(std::string_view label);

// The label of highest rank among the topic's articles found in records;
// empty when none of them carries a known label.
std::string_view topic_relevance(const TopicGroup& topic, const RecordIndex& records);

}  // namespace tessholm
