// The sixteen members of a stored record and the fields of ArticleRecord
// they hold, in field order: what the store's reader and writer walk.
#pragma once

#include "tessholm/records.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm::store_detail {

enum class FieldKind { text, integer, text_list, boolean };

// One member and its field; the pointer of the field's kind is set, the others are null.
struct RecordField {
    const char* name;
    // Tells which of the four pointers may be used; going through one of the null ones is
    // undefined behaviour.
    FieldKind kind;
    // A pointer to a member names a field without a record: record.*field.text is that field in
    // the given record.
    std::string ArticleRecord::*text = nullptr;
    std::int64_t ArticleRecord::*integer = nullptr;
    std::vector<std::string> ArticleRecord::*text_list = nullptr;
    bool ArticleRecord::*boolean = nullptr;
};

// The four helpers set the kind and its pointer together, so that a table entry cannot pair one
// with the other's type.
constexpr RecordField text_field(const char* name, std::string ArticleRecord::*field) {
    return {name, FieldKind::text, field, nullptr, nullptr, nullptr};
}
constexpr RecordField integer_field(const char* name, std::int64_t ArticleRecord::*field) {
    return {name, FieldKind::integer, nullptr, field, nullptr, nullptr};
}
constexpr RecordField text_list_field(const char* name, std::vector<std::string> ArticleRecord::*field) {
    return {name, FieldKind::text_list, nullptr, nullptr, field, nullptr};
}
constexpr RecordField boolean_field(const char* name, bool ArticleRecord::*field) {
    return {name, FieldKind::boolean, nullptr, nullptr, nullptr, field};
}

// The position matters: the writer follows it, and the reader uses it as a bit number, with 16
// entries giving the full mask 65535 in 32 bits. The reader accepts a record only when every entry
// was present and fitting, so a new entry makes stored records without that member unusable. The
// count in the type must change with the list; one set too high would leave an entry with a null
// name.
inline constexpr std::array<RecordField, 16> RECORD_FIELDS = {{
    text_field("record_id", &ArticleRecord::record_id),
    text_field("title", &ArticleRecord::title),
    text_field("url", &ArticleRecord::url),
    text_field("final_url", &ArticleRecord::final_url),
    text_field("source", &ArticleRecord::source),
    text_field("published", &ArticleRecord::published),
    text_field("fetched_at", &ArticleRecord::fetched_at),
    integer_field("relevance_score", &ArticleRecord::relevance_score),
    text_field("relevance_label", &ArticleRecord::relevance_label),
    text_list_field("categories", &ArticleRecord::categories),
    text_field("source_assessment", &ArticleRecord::source_assessment),
    text_field("summary", &ArticleRecord::summary),
    text_list_field("key_points", &ArticleRecord::key_points),
    text_list_field("matched_keywords", &ArticleRecord::matched_keywords),
    boolean_field("content_available", &ArticleRecord::content_available),
    text_field("error", &ArticleRecord::error),
}};

}  // namespace tessholm::store_detail
