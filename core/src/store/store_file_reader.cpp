// data/articles.json read with the pull reader: each entry's members go
// straight into an ArticleRecord, with no JSON tree built and freed; only an
// unknown member's value becomes a (small) tree, to be kept as JSON text.
#include "store_file_reader.h"

#include "record_fields.h"
#include "tessholm/json/json.h"
#include "tessholm/json/json_file.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tessholm::store_detail {

namespace {

using Event = JsonPullReader::Event;

// Limits of std::int64_t as doubles: -2^63 is exact, 2^63 is the first value beyond.
constexpr double INT64_LOWEST_AS_DOUBLE = -9223372036854775808.0;
constexpr double INT64_BEYOND_AS_DOUBLE = 9223372036854775808.0;

// A whole number within 64 bits; also one written with a fraction or an
// exponent (20.0, 2e1), which reads as the same whole number (20.5 does not).
std::optional<std::int64_t> whole_number(const JsonNumber& number) {
    switch (number.kind) {
        case JsonNumber::Kind::integer: return number.integer;
        case JsonNumber::Kind::unsigned_integer:
            if (number.unsigned_integer > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            return static_cast<std::int64_t>(number.unsigned_integer);
        case JsonNumber::Kind::big_integer: return std::nullopt;
        case JsonNumber::Kind::floating: break;
    }
    const double value = number.floating;
    if (value >= INT64_LOWEST_AS_DOUBLE && value < INT64_BEYOND_AS_DOUBLE && std::trunc(value) == value)
        return static_cast<std::int64_t>(value);
    return std::nullopt;
}

constexpr std::uint32_t ALL_FIELDS = (1u << RECORD_FIELDS.size()) - 1;

enum class ValueRead { fitting, other_kind, no_json };

class Reader {
public:
    Reader(std::string_view text, StoreReading reading) : json_(text), build_(reading == StoreReading::records) {}

    // False when the text is no JSON; out holds what was read.
    bool read(StoreFileReading& out) {
        Event event = json_.next();
        if (event != Event::begin_array) {
            if (!json_.skip_value(event) || json_.next() != Event::end) return false;
            out.file_problem = "keine JSON-Liste";
            return true;
        }
        for (;;) {
            event = json_.next();
            if (event == Event::end_array) break;
            if (event == Event::begin_object) {
                ArticleRecord record;
                bool usable = false;
                if (!read_record(record, usable)) return false;
                if (!usable) ++out.unusable_entries;
                else if (build_) out.records.push_back(std::move(record));
            } else {
                if (!json_.skip_value(event)) return false;
                ++out.unusable_entries;
            }
        }
        return json_.next() == Event::end;
    }

private:
    JsonPullReader json_;
    bool build_;

    // The field named so, looked up first where the file's order puts it.
    static const RecordField* known_field(std::string_view name, std::size_t expected) {
        if (expected < RECORD_FIELDS.size() && name == RECORD_FIELDS[expected].name) return &RECORD_FIELDS[expected];
        for (const RecordField& field : RECORD_FIELDS)
            if (name == field.name) return &field;
        return nullptr;
    }

    // After begin_object: the members up to end_object.
    bool read_record(ArticleRecord& record, bool& usable) {
        std::uint32_t seen = 0, fitting = 0;
        std::size_t expected = 0;
        for (;;) {
            Event event = json_.next();
            if (event == Event::end_object) break;
            if (event != Event::key) return false;
            const RecordField* field = known_field(json_.text(), expected);
            if (field == nullptr) {
                if (!read_extra_member(record)) return false;
                continue;
            }
            const auto index = static_cast<std::size_t>(field - RECORD_FIELDS.data());
            expected = index + 1;
            const ValueRead read = read_field(*field, record);
            if (read == ValueRead::no_json) return false;
            const std::uint32_t bit = 1u << index;
            seen |= bit;
            // A repeated member counts with its last value.
            fitting = read == ValueRead::fitting ? fitting | bit : fitting & ~bit;
        }
        usable = seen == ALL_FIELDS && fitting == ALL_FIELDS;
        return true;
    }

    // After the key of a member the program does not know: its value kept as
    // JSON text; a repeated name keeps its first position and its last value.
    bool read_extra_member(ArticleRecord& record) {
        if (!build_) return json_.skip_value(json_.next());
        std::string name(json_.text());
        Json value;
        if (!read_json_value(json_, json_.next(), value)) return false;
        std::string text = serialize_json(value);
        for (auto& [known_name, known_text] : record.extra_members) {
            if (known_name == name) {
                known_text = std::move(text);
                return true;
            }
        }
        record.extra_members.emplace_back(std::move(name), std::move(text));
        return true;
    }

    ValueRead other_kind(Event first) { return json_.skip_value(first) ? ValueRead::other_kind : ValueRead::no_json; }

    ValueRead read_field(const RecordField& field, ArticleRecord& record) {
        const Event first = json_.next();
        switch (field.kind) {
            case FieldKind::text:
                if (first != Event::string) return other_kind(first);
                if (build_) (record.*field.text).assign(json_.text());
                return ValueRead::fitting;
            case FieldKind::integer: {
                if (first != Event::number) return other_kind(first);
                const auto number = whole_number(json_.number());
                if (!number) return ValueRead::other_kind;
                record.*field.integer = *number;
                return ValueRead::fitting;
            }
            case FieldKind::boolean:
                if (first != Event::boolean) return other_kind(first);
                record.*field.boolean = json_.boolean();
                return ValueRead::fitting;
            case FieldKind::text_list: return read_text_list(first, record.*field.text_list);
        }
        return ValueRead::other_kind;
    }

    ValueRead read_text_list(Event first, std::vector<std::string>& list) {
        if (first != Event::begin_array) return other_kind(first);
        list.clear();
        bool all_texts = true;
        for (;;) {
            const Event event = json_.next();
            if (event == Event::end_array) break;
            if (event == Event::string) {
                if (build_) list.emplace_back(json_.text());
                continue;
            }
            if (!json_.skip_value(event)) return ValueRead::no_json;
            all_texts = false;
        }
        return all_texts ? ValueRead::fitting : ValueRead::other_kind;
    }
};

}  // namespace

StoreFileReading read_store_file(const std::filesystem::path& path, StoreReading reading) {
    StoreFileReading result;
    const JsonFileText file = read_json_file_text(path);
    result.exists = file.exists;
    if (!file.readable) {
        result.file_problem = file.problem;
        return result;
    }
    if (!Reader(file.text(), reading).read(result)) {
        result = StoreFileReading{};
        result.exists = true;
        result.file_problem = json_text_problem(file.text());
    }
    return result;
}

}  // namespace tessholm::store_detail
