// data/articles.json: every analysed article, one object per record.
#include "tessholm/store/article_store.h"
#include "tessholm/analysis/categories.h"
#include "tessholm/json/files.h"
#include "tessholm/json/json_file.h"

#include <array>
#include <limits>

namespace tessholm {
namespace fs = std::filesystem;

namespace {

enum class FieldKind { text, integer, text_list, boolean };

// One member of a stored record and the field of ArticleRecord it holds; the
// pointer of the field's kind is set, the others are null.
struct RecordField {
    const char* name;
    FieldKind kind;
    std::string ArticleRecord::*text = nullptr;
    std::int64_t ArticleRecord::*integer = nullptr;
    std::vector<std::string> ArticleRecord::*text_list = nullptr;
    bool ArticleRecord::*boolean = nullptr;
};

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

// The sixteen members of a stored record, in field order: what reading,
// checking and both writers walk.
constexpr std::array<RecordField, 16> RECORD_FIELDS = {{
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

bool fits_int64(const Json& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return value.is_number_integer();
}

bool has_kind(const Json& value, FieldKind kind) {
    switch (kind) {
        case FieldKind::text: return value.is_string();
        case FieldKind::integer: return fits_int64(value);
        case FieldKind::boolean: return value.is_boolean();
        case FieldKind::text_list:
            if (!value.is_array()) return false;
            for (const auto& element : value)
                if (!element.is_string()) return false;
            return true;
    }
    return false;
}

bool is_usable_record(const Json& value) {
    if (!value.is_object() || value.size() != RECORD_FIELDS.size()) return false;
    for (const auto& field : RECORD_FIELDS) {
        auto found = value.find(field.name);
        if (found == value.end() || !has_kind(*found, field.kind)) return false;
    }
    return true;
}

std::vector<std::string> take_list(Json& array) {
    std::vector<std::string> list;
    list.reserve(array.size());
    for (auto& element : array) list.push_back(std::move(element.get_ref<std::string&>()));
    return list;
}

// Builds a record from a usable element, moving its texts out of it.
ArticleRecord take_record(Json& object) {
    ArticleRecord record;
    for (const auto& field : RECORD_FIELDS) {
        Json& value = object[field.name];
        switch (field.kind) {
            case FieldKind::text: record.*field.text = std::move(value.get_ref<std::string&>()); break;
            case FieldKind::integer: record.*field.integer = value.get<std::int64_t>(); break;
            case FieldKind::text_list: record.*field.text_list = take_list(value); break;
            case FieldKind::boolean: record.*field.boolean = value.get<bool>(); break;
        }
    }
    // Stored categories are not trusted: they follow the current category table.
    record.categories = loaded_categories(record);
    return record;
}

bool is_array(const Json& value) { return value.is_array(); }

// The store in the layout of serialize_json, written straight from the
// records: a store of thousands of records is saved without building a
// JSON value first.
class StoreWriter {
public:
    std::string finish(const std::vector<ArticleRecord>& records) {
        if (records.empty()) return "[]";
        out_.reserve(records.size() * 1600);
        out_ += "[\n";
        for (std::size_t i = 0; i < records.size(); ++i) {
            write_record(records[i]);
            out_ += i + 1 < records.size() ? ",\n" : "\n";
        }
        out_ += "]";
        return std::move(out_);
    }

private:
    void write_record(const ArticleRecord& record) {
        out_ += "  {\n";
        for (std::size_t i = 0; i < RECORD_FIELDS.size(); ++i) {
            const RecordField& field = RECORD_FIELDS[i];
            out_ += "    \"";
            out_ += field.name;
            out_ += "\": ";
            switch (field.kind) {
                case FieldKind::text: append_json_string(out_, record.*field.text); break;
                case FieldKind::integer: out_ += std::to_string(record.*field.integer); break;
                case FieldKind::text_list: list(record.*field.text_list); break;
                case FieldKind::boolean: out_ += record.*field.boolean ? "true" : "false"; break;
            }
            out_ += i + 1 < RECORD_FIELDS.size() ? ",\n" : "\n";
        }
        out_ += "  }";
    }

    void list(const std::vector<std::string>& values) {
        if (values.empty()) {
            out_ += "[]";
            return;
        }
        out_ += "[\n";
        for (std::size_t i = 0; i < values.size(); ++i) {
            out_ += "      ";
            append_json_string(out_, values[i]);
            out_ += i + 1 < values.size() ? ",\n" : "\n";
        }
        out_ += "    ]";
    }

    std::string out_;
};

}  // namespace

fs::path store_path(const fs::path& root) { return root / "data" / "articles.json"; }

std::vector<std::string> loaded_categories(const ArticleRecord& record) {
    return classify_categories(record.title + " " + record.summary);
}

Json record_to_json(const ArticleRecord& record) {
    Json object = Json::object();
    for (const auto& field : RECORD_FIELDS) {
        Json& value = object[field.name];
        switch (field.kind) {
            case FieldKind::text: value = record.*field.text; break;
            case FieldKind::integer: value = record.*field.integer; break;
            case FieldKind::text_list: value = record.*field.text_list; break;
            case FieldKind::boolean: value = record.*field.boolean; break;
        }
    }
    return object;
}

std::vector<ArticleRecord> load_records(const fs::path& root) {
    std::vector<ArticleRecord> records;
    auto content = read_json_file(store_path(root));
    if (!content || !content->is_array()) return records;
    records.reserve(content->size());
    for (auto& element : *content)
        if (is_usable_record(element)) records.push_back(take_record(element));
    return records;
}

void save_records(const fs::path& root, const std::vector<ArticleRecord>& records) {
    fs::path path = store_path(root);
    keep_aside_unless_usable(path, is_array);
    write_file_atomically(path, to_platform_line_ends(StoreWriter().finish(records)));
}

void stage_records(FileReplacement& replacement, const fs::path& root, const std::vector<ArticleRecord>& records) {
    fs::path path = store_path(root);
    keep_aside_unless_usable(path, is_array);
    replacement.stage(path, to_platform_line_ends(StoreWriter().finish(records)));
}

}  // namespace tessholm
