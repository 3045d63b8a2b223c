// data/articles.json: every analysed article, one object per record.
#include "tessholm/store/article_store.h"
#include "tessholm/analysis/categories.h"
#include "tessholm/json/files.h"
#include "tessholm/json/json_file.h"

#include <array>
#include <cmath>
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

// Limits of std::int64_t as doubles: -2^63 is exact, 2^63 is the first value beyond.
constexpr double INT64_LOWEST_AS_DOUBLE = -9223372036854775808.0;
constexpr double INT64_BEYOND_AS_DOUBLE = 9223372036854775808.0;

// A whole number within 64 bits; also one written with a fraction or an
// exponent (20.0, 2e1), which reads as the same whole number (20.5 does not).
bool is_int64(const Json& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return number >= INT64_LOWEST_AS_DOUBLE && number < INT64_BEYOND_AS_DOUBLE && std::trunc(number) == number;
    }
    return value.is_number_integer();
}

std::int64_t int64_of(const Json& value) {
    if (value.is_number_float()) return static_cast<std::int64_t>(value.get<double>());
    return value.get<std::int64_t>();
}

bool has_kind(const Json& value, FieldKind kind) {
    switch (kind) {
        case FieldKind::text: return value.is_string();
        case FieldKind::integer: return is_int64(value);
        case FieldKind::boolean: return value.is_boolean();
        case FieldKind::text_list:
            if (!value.is_array()) return false;
            for (const auto& element : value)
                if (!element.is_string()) return false;
            return true;
    }
    return false;
}

const RecordField* known_field(std::string_view name) {
    for (const auto& field : RECORD_FIELDS)
        if (name == field.name) return &field;
    return nullptr;
}

// An object with every member of a record, each of its field's kind. Members
// the program does not know are allowed: they are carried along.
bool is_usable_record(const Json& value) {
    if (!value.is_object()) return false;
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
            case FieldKind::integer: record.*field.integer = int64_of(value); break;
            case FieldKind::text_list: record.*field.text_list = take_list(value); break;
            case FieldKind::boolean: record.*field.boolean = value.get<bool>(); break;
        }
    }
    // A usable record holds all known members, so only a larger one holds others.
    if (object.size() > RECORD_FIELDS.size())
        for (auto& [name, value] : object.items())
            if (!known_field(name)) record.extra_members.emplace_back(name, serialize_json(value));
    // Stored categories are not trusted: they follow the current category table.
    record.categories = loaded_categories(record);
    return record;
}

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
        out_ += "  {";
        for (const RecordField& field : RECORD_FIELDS) {
            begin_member(field.name, &field == &RECORD_FIELDS.front());
            switch (field.kind) {
                case FieldKind::text: append_json_string(out_, record.*field.text); break;
                case FieldKind::integer: out_ += std::to_string(record.*field.integer); break;
                case FieldKind::text_list: list(record.*field.text_list); break;
                case FieldKind::boolean: out_ += record.*field.boolean ? "true" : "false"; break;
            }
        }
        for (const auto& [name, json_text] : record.extra_members) {
            begin_member(name, false);
            // The value's own layout, moved in by the member's indentation.
            for (char c : json_text) {
                out_ += c;
                if (c == '\n') out_ += "    ";
            }
        }
        out_ += "\n  }";
    }

    void begin_member(std::string_view name, bool first) {
        out_ += first ? "\n    " : ",\n    ";
        append_json_string(out_, name);
        out_ += ": ";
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
    for (const auto& [name, json_text] : record.extra_members)
        if (auto value = parse_json(json_text)) object[name] = std::move(*value);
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

std::string damaged_store_notice(const DamagedStore& damage) {
    const std::string name = path_to_utf8(damage.kept_copy.filename());
    if (!damage.file_problem.empty())
        return "Der Artikelspeicher war unbrauchbar (" + damage.file_problem + "); die alte Datei liegt als " + name +
               " bereit.";
    if (damage.unusable_entries == 1)
        return "1 Eintrag des Artikelspeichers war unbrauchbar; die alte Datei liegt als " + name + " bereit.";
    return std::to_string(damage.unusable_entries) +
           " Einträge des Artikelspeichers waren unbrauchbar; die alte Datei liegt als " + name + " bereit.";
}

std::optional<DamagedStore> keep_damaged_store_aside(const fs::path& root) {
    const fs::path path = store_path(root);
    JsonFileReading file = read_json_file_checked(path);
    if (!file.exists) return std::nullopt;
    DamagedStore damage;
    if (!file.value) {
        damage.file_problem = std::move(file.problem);
    } else if (!file.value->is_array()) {
        damage.file_problem = "keine JSON-Liste";
    } else {
        for (const auto& element : *file.value)
            if (!is_usable_record(element)) ++damage.unusable_entries;
        if (damage.unusable_entries == 0) return std::nullopt;
    }
    damage.kept_copy = keep_unusable_file_aside(path);
    return damage;
}

std::optional<DamagedStore> save_records(const fs::path& root, const std::vector<ArticleRecord>& records) {
    std::optional<DamagedStore> damage = keep_damaged_store_aside(root);
    write_file_atomically(store_path(root), to_platform_line_ends(StoreWriter().finish(records)));
    return damage;
}

std::optional<DamagedStore> stage_records(FileReplacement& replacement, const fs::path& root,
                                          const std::vector<ArticleRecord>& records) {
    std::optional<DamagedStore> damage = keep_damaged_store_aside(root);
    replacement.stage(store_path(root), to_platform_line_ends(StoreWriter().finish(records)));
    return damage;
}

}  // namespace tessholm
