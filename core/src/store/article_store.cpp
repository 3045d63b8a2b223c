// data/articles.json: every analysed article, one object per record.
#include "tessholm/json/json_file.h"
#include "tessholm/analysis/categories.h"
#include "tessholm/json/files.h"
#include "tessholm/store/article_store.h"

#include <array>
#include <limits>

namespace tessholm {
namespace fs = std::filesystem;

namespace {

enum class MemberType { text, integer, text_list, boolean };

struct Member {
    const char* name;
    MemberType type;
};

// The sixteen members of a stored record, in field order.
constexpr std::array<Member, 16> RECORD_MEMBERS = {{
    {"record_id", MemberType::text},
    {"title", MemberType::text},
    {"url", MemberType::text},
    {"final_url", MemberType::text},
    {"source", MemberType::text},
    {"published", MemberType::text},
    {"fetched_at", MemberType::text},
    {"relevance_score", MemberType::integer},
    {"relevance_label", MemberType::text},
    {"categories", MemberType::text_list},
    {"source_assessment", MemberType::text},
    {"summary", MemberType::text},
    {"key_points", MemberType::text_list},
    {"matched_keywords", MemberType::text_list},
    {"content_available", MemberType::boolean},
    {"error", MemberType::text},
}};

bool fits_int64(const Json& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return value.is_number_integer();
}

bool has_type(const Json& value, MemberType type) {
    switch (type) {
        case MemberType::text: return value.is_string();
        case MemberType::integer: return fits_int64(value);
        case MemberType::boolean: return value.is_boolean();
        case MemberType::text_list:
            if (!value.is_array()) return false;
            for (const auto& element : value)
                if (!element.is_string()) return false;
            return true;
    }
    return false;
}

bool is_usable_record(const Json& value) {
    if (!value.is_object() || value.size() != RECORD_MEMBERS.size()) return false;
    for (const auto& member : RECORD_MEMBERS) {
        auto found = value.find(member.name);
        if (found == value.end() || !has_type(*found, member.type)) return false;
    }
    return true;
}

std::string take_text(Json& object, const char* name) { return std::move(object[name].get_ref<std::string&>()); }

std::vector<std::string> take_list(Json& object, const char* name) {
    std::vector<std::string> list;
    auto& array = object[name];
    list.reserve(array.size());
    for (auto& element : array) list.push_back(std::move(element.get_ref<std::string&>()));
    return list;
}

// Builds a record from a usable element, moving its texts out of it.
ArticleRecord take_record(Json& object) {
    ArticleRecord record;
    record.record_id = take_text(object, "record_id");
    record.title = take_text(object, "title");
    record.url = take_text(object, "url");
    record.final_url = take_text(object, "final_url");
    record.source = take_text(object, "source");
    record.published = take_text(object, "published");
    record.fetched_at = take_text(object, "fetched_at");
    record.relevance_score = object["relevance_score"].get<std::int64_t>();
    record.relevance_label = take_text(object, "relevance_label");
    record.source_assessment = take_text(object, "source_assessment");
    record.summary = take_text(object, "summary");
    record.key_points = take_list(object, "key_points");
    record.matched_keywords = take_list(object, "matched_keywords");
    record.content_available = object["content_available"].get<bool>();
    record.error = take_text(object, "error");
    // Stored categories are not trusted: they follow the current category table.
    record.categories = classify_categories(record.title + " " + record.summary);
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
    void key(const char* name) {
        out_ += "    \"";
        out_ += name;
        out_ += "\": ";
    }
    void text(const char* name, const std::string& value, bool last = false) {
        key(name);
        append_json_string(out_, value);
        out_ += last ? "\n" : ",\n";
    }
    void list(const char* name, const std::vector<std::string>& values) {
        key(name);
        if (values.empty()) {
            out_ += "[],\n";
            return;
        }
        out_ += "[\n";
        for (std::size_t i = 0; i < values.size(); ++i) {
            out_ += "      ";
            append_json_string(out_, values[i]);
            out_ += i + 1 < values.size() ? ",\n" : "\n";
        }
        out_ += "    ],\n";
    }
    void write_record(const ArticleRecord& record) {
        out_ += "  {\n";
        text("record_id", record.record_id);
        text("title", record.title);
        text("url", record.url);
        text("final_url", record.final_url);
        text("source", record.source);
        text("published", record.published);
        text("fetched_at", record.fetched_at);
        key("relevance_score");
        out_ += std::to_string(record.relevance_score) + ",\n";
        text("relevance_label", record.relevance_label);
        list("categories", record.categories);
        text("source_assessment", record.source_assessment);
        text("summary", record.summary);
        list("key_points", record.key_points);
        list("matched_keywords", record.matched_keywords);
        key("content_available");
        out_ += record.content_available ? "true,\n" : "false,\n";
        text("error", record.error, true);
        out_ += "  }";
    }

    std::string out_;
};

}  // namespace

fs::path store_path(const fs::path& root) { return root / "data" / "articles.json"; }

Json record_to_json(const ArticleRecord& record) {
    Json object = Json::object();
    object["record_id"] = record.record_id;
    object["title"] = record.title;
    object["url"] = record.url;
    object["final_url"] = record.final_url;
    object["source"] = record.source;
    object["published"] = record.published;
    object["fetched_at"] = record.fetched_at;
    object["relevance_score"] = record.relevance_score;
    object["relevance_label"] = record.relevance_label;
    object["categories"] = record.categories;
    object["source_assessment"] = record.source_assessment;
    object["summary"] = record.summary;
    object["key_points"] = record.key_points;
    object["matched_keywords"] = record.matched_keywords;
    object["content_available"] = record.content_available;
    object["error"] = record.error;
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

}  // namespace tessholm
