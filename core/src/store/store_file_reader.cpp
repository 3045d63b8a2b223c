// data/articles.json read with the pull reader: each entry's members go
// straight into an ArticleRecord, with no JSON tree built and freed; only an
// unknown member's value becomes a (small) tree, to be kept as JSON text.
// The file is read in pieces and cut into its entries, so that its whole
// text is never held beside the records; a file that is no plain list of
// entries is read whole, which then says what is wrong with it.
#include "store_file_reader.h"

#include "record_fields.h"
#include "tessholm/json/files.h"
#include "tessholm/json/json.h"
#include "tessholm/json/json_file.h"

#include <algorithm>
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
            if (!read_entry(event, out)) return false;
        }
        return json_.next() == Event::end;
    }

    // The text is one entry of the list alone: false when it is no JSON.
    bool read_entry(StoreFileReading& out) { return read_entry(json_.next(), out) && json_.next() == Event::end; }

private:
    // After the first event of an entry: the entry.
    bool read_entry(Event first, StoreFileReading& out) {
        if (first != Event::begin_object) {
            if (!json_.skip_value(first)) return false;
            ++out.unusable_entries;
            return true;
        }
        ArticleRecord record;
        bool usable = false;
        if (!read_record(record, usable)) return false;
        if (!usable) ++out.unusable_entries;
        else if (build_) out.records.push_back(std::move(record));
        return true;
    }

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

bool is_json_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Cuts the text of a JSON list, given in pieces, into the texts of its
// entries: finds where each entry ends by its brackets and strings, and
// leaves checking it to the reader of the entry. Gives up at the first thing
// that a plain list does not hold there.
class EntrySplitter {
public:
    explicit EntrySplitter(std::function<bool(std::string_view entry)> read_entry)
        : read_entry_(std::move(read_entry)) {}

    void add(std::string_view piece) {
        std::size_t pos = 0;
        while (pos < piece.size() && !failed_) {
            // Within an entry, a run of characters that only go into it is copied at once.
            const std::size_t run_end = place_ == Place::in_entry ? end_of_plain_run(piece, pos) : pos;
            entry_.append(piece.substr(pos, run_end - pos));
            pos = run_end;
            if (pos < piece.size()) add(piece[pos++]);
        }
    }

    // The list was read to its end, with nothing but white space after it.
    bool complete() const { return !failed_ && place_ == Place::after_list; }

private:
    enum class Place { before_list, before_entry, in_entry, after_list };

    void add(char c) {
        switch (place_) {
            case Place::before_list:
                if (c == '[') place_ = Place::before_entry;
                else failed_ = !is_json_white_space(c);
                return;
            case Place::before_entry:
                if (is_json_white_space(c)) return;
                if (c == ']' && entries_ == 0) {
                    place_ = Place::after_list;
                    return;
                }
                place_ = Place::in_entry;
                break;
            case Place::in_entry: break;
            case Place::after_list: failed_ = !is_json_white_space(c); return;
        }
        if (in_string_) {
            if (escaped_) escaped_ = false;
            else if (c == '\\') escaped_ = true;
            else if (c == '"') in_string_ = false;
        } else if (c == '"') {
            in_string_ = true;
        } else if (c == '{' || c == '[') {
            // The list itself is one level more than the entry.
            failed_ = ++depth_ >= JSON_MAX_DEPTH;
        } else if ((c == '}' || c == ']') && depth_ > 0) {
            --depth_;
        } else if (c == ',' || c == ']') {
            if (depth_ == 0) {
                end_entry(c == ']' ? Place::after_list : Place::before_entry);
                return;
            }
        } else if (c == '}') {
            failed_ = true;
            return;
        }
        entry_ += c;
    }

    static bool is_structural(char c) { return c == '"' || c == '{' || c == '}' || c == '[' || c == ']' || c == ','; }

    // Where, from pos in an entry, the characters that add(char) would only append end.
    std::size_t end_of_plain_run(std::string_view piece, std::size_t pos) const {
        if (escaped_) return pos;
        if (in_string_) {
            // Texts are most of the file: searched for their end, then for an escape before it.
            const std::string_view rest = piece.substr(pos);
            const std::string_view text = rest.substr(0, rest.find('"'));
            return pos + std::min(text.size(), text.find('\\'));
        }
        while (pos < piece.size() && !is_structural(piece[pos])) ++pos;
        return pos;
    }

    void end_entry(Place next) {
        ++entries_;
        failed_ = !read_entry_(entry_);
        entry_.clear();
        place_ = next;
    }

    std::function<bool(std::string_view)> read_entry_;
    Place place_ = Place::before_list;
    std::string entry_;  // the entry read so far
    std::size_t entries_ = 0;
    int depth_ = 0;
    bool in_string_ = false;
    bool escaped_ = false;
    bool failed_ = false;
};

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The file read in pieces, entry by entry; none when it is no plain list of
// entries or cannot be read so.
std::optional<StoreFileReading> read_in_pieces(const std::filesystem::path& path, StoreReading reading) {
    StoreFileReading result;
    EntrySplitter entries([&](std::string_view entry) { return Reader(entry, reading).read_entry(result); });
    std::error_code no_size;
    const std::uintmax_t file_size = std::filesystem::file_size(path, no_size);
    bool first_piece = true;
    const bool read = read_file_in_pieces(path, [&](std::string_view piece) {
        if (first_piece && piece.starts_with(UTF8_BYTE_ORDER_MARK)) piece.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
        entries.add(piece);
        // The records' list is sized once, by the entries of the first piece:
        // growing it step by step would move every record several times.
        if (first_piece && !no_size && piece.size() < file_size)
            result.records.reserve(result.records.size() * (file_size / piece.size() + 1));
        first_piece = false;
    });
    if (!read || !entries.complete()) return std::nullopt;
    result.exists = true;
    return result;
}

}  // namespace

StoreFileReading read_store_file(const std::filesystem::path& path, StoreReading reading) {
    if (auto read = read_in_pieces(path, reading)) return std::move(*read);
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
