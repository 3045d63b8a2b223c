// data/articles.json read with the pull reader: each entry's members go
// straight into an ArticleRecord, with no JSON tree built and freed; only an
// unknown member's value becomes a (small) tree, to be kept as JSON text.
// The file is read in pieces and cut into its entries, so that its whole
// text is never held beside the records; a file that is no plain list of
// entries is read whole, which then says what is wrong with it.
#include "store_file_reader.h"

#include "entry_splitter.h"
#include "record_fields.h"
#include "tessholm/files/file_reading.h"
#include "tessholm/json/json.h"
#include "tessholm/json/json_file.h"
#include "tessholm/parallel_work.h"

#include <algorithm>
#include <atomic>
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

    // The text is one entry of the list alone: false when it is no JSON. The
    // reader reads one entry after another so.
    bool read_entry(std::string_view entry, StoreFileReading& out) {
        json_.restart(entry);
        return read_entry(json_.next(), out) && json_.next() == Event::end;
    }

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
    std::vector<std::string> list_;  // a list's texts while it is read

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
            case FieldKind::text_list: {
                // Stored categories are only checked: the loader classifies anew.
                const bool keep = build_ && field.text_list != &ArticleRecord::categories;
                return read_text_list(first, keep ? &(record.*field.text_list) : nullptr);
            }
        }
        return ValueRead::other_kind;
    }

    // The list's texts go into kept, when given, which is then sized once.
    ValueRead read_text_list(Event first, std::vector<std::string>* kept) {
        if (first != Event::begin_array) return other_kind(first);
        list_.clear();
        bool all_texts = true;
        for (;;) {
            const Event event = json_.next();
            if (event == Event::end_array) break;
            if (event == Event::string) {
                if (kept) list_.emplace_back(json_.text());
                continue;
            }
            if (!json_.skip_value(event)) return ValueRead::no_json;
            all_texts = false;
        }
        if (kept) kept->assign(std::make_move_iterator(list_.begin()), std::make_move_iterator(list_.end()));
        return all_texts ? ValueRead::fitting : ValueRead::other_kind;
    }
};

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A stretch of the file, given in pieces, cut into entries and read into records.
class PartReading {
public:
    // expected_size: the bytes the records of this part stand for, to size their list.
    PartReading(StoreReading reading, EntrySplitter::Start start, std::uintmax_t expected_size)
        : reader_({}, reading),
          entries_([this](std::string_view entry) { return reader_.read_entry(entry, result_); }, start),
          expected_size_(expected_size),
          at_file_start_(start == EntrySplitter::Start::before_list) {}
    PartReading(const PartReading&) = delete;
    PartReading& operator=(const PartReading&) = delete;

    void add(std::string_view piece) {
        if (first_piece_ && at_file_start_ && piece.starts_with(UTF8_BYTE_ORDER_MARK))
            piece.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
        entries_.add(piece);
        // The records' list is sized once, by the entries of the first piece:
        // growing it step by step would move every record several times
        // (bench/store_bench.cpp BM_LoadRecords; the peak in
        // bench/blank_fetch_bench.cpp BM_BlankFeedFetchRun). A first piece
        // that was nothing but the byte-order mark tells nothing.
        if (first_piece_ && !piece.empty() && piece.size() < expected_size_)
            result_.records.reserve(result_.records.size() * (expected_size_ / piece.size() + 1));
        first_piece_ = false;
    }

    const EntrySplitter& entries() const { return entries_; }

    // What was read, once the whole file has been.
    StoreFileReading finish() {
        result_.exists = true;
        return std::move(result_);
    }

    // Appends what the part that follows this one read.
    void append(PartReading& later) {
        auto& records = later.result_.records;
        result_.records.insert(result_.records.end(), std::make_move_iterator(records.begin()),
                               std::make_move_iterator(records.end()));
        records = {};
        result_.unusable_entries += later.result_.unusable_entries;
    }

private:
    StoreFileReading result_;
    Reader reader_;
    EntrySplitter entries_;
    std::uintmax_t expected_size_;
    bool at_file_start_;
    bool first_piece_ = true;
};

// How far beyond the middle an entry's start is looked for.
constexpr std::uintmax_t ENTRY_SEARCH_SPAN = std::uintmax_t{1} << 16;

// Just after a comma near the middle of the file that seems to stand between
// two entries ("}," before white space and "{"); a guess that the reading of
// the first part confirms or refutes.
std::optional<std::uintmax_t> entry_border_near(const std::filesystem::path& path, std::uintmax_t middle) {
    std::string window;
    read_file_in_pieces(
        path, [&](std::string_view piece) { window += piece; }, middle, middle + ENTRY_SEARCH_SPAN);
    for (std::size_t comma = window.find("},"); comma != std::string::npos; comma = window.find("},", comma + 1)) {
        const std::size_t next = window.find_first_not_of(" \t\r\n", comma + 2);
        if (next != std::string::npos && window[next] == '{') return middle + comma + 2;
    }
    return std::nullopt;
}

// The file read in pieces, entry by entry; none when it is no plain list of
// entries or cannot be read so. A large file is read in two parts at once
// when there is a second core: the later one from an entry border guessed
// near the middle, used when the reading of the earlier part arrives there
// just after an entry's comma. The guess is there for speed alone:
// bench/store_bench.cpp BM_LoadRecords, and the load within
// bench/blank_fetch_bench.cpp BM_BlankFeedFetchRun.
std::optional<StoreFileReading> read_in_pieces(const std::filesystem::path& path, StoreReading reading,
                                               const StorePieceSizes& sizes) {
    std::error_code no_size;
    const std::uintmax_t size = std::filesystem::file_size(path, no_size);
    PartReading first(reading, EntrySplitter::Start::before_list, no_size ? 0 : size);
    const auto add_to_first = [&first](std::string_view piece) { first.add(piece); };
    const bool in_two_parts = !no_size && size >= sizes.two_parts_from && parallel_threads() > 1;
    const std::optional<std::uintmax_t> border = in_two_parts ? entry_border_near(path, size / 2) : std::nullopt;

    std::uintmax_t first_unread = 0;
    if (border) {
        PartReading later(reading, EntrySplitter::Start::after_comma, size - *border);
        std::atomic<bool> later_wanted = true;
        auto later_read = alongside([&] {
            return read_file_in_pieces(
                path,
                [&](std::string_view piece) {
                    if (later_wanted) later.add(piece);
                },
                *border, UINTMAX_MAX, sizes.piece_bytes);
        });
        const bool first_read = read_file_in_pieces(path, add_to_first, 0, *border, sizes.piece_bytes);
        if (first_read && first.entries().stands_after_comma()) {
            if (!later_read.get() || !later.entries().complete()) return std::nullopt;
            first.append(later);
            return first.finish();
        }
        later_wanted = false;  // a wrong guess: the first reading goes on alone
        later_read.wait();
        if (!first_read) return std::nullopt;
        first_unread = *border;
    }
    if (!read_file_in_pieces(path, add_to_first, first_unread, UINTMAX_MAX, sizes.piece_bytes) ||
        !first.entries().complete())
        return std::nullopt;
    return first.finish();
}

}  // namespace

StoreFileReading read_store_file(const std::filesystem::path& path, StoreReading reading,
                                 const StorePieceSizes& sizes) {
    if (auto read = read_in_pieces(path, reading, sizes)) return std::move(*read);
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
