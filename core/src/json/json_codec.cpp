// The JSON codec of the program's files: a strict
// RFC 8259 reader with the number words NaN, Infinity and -Infinity, and the
// writer of the two-space layout.
//
// The reader is iterative: nesting is held in an explicit stack of frames, so
// no input can exhaust the call stack; deeper nesting than JSON_MAX_DEPTH is
// refused. It never throws (an allocation failure also gives an empty result)
// and reads nothing outside the given text.
//
// Both directions scan strings in runs of plain bytes and append to one
// buffer; the store of ~15 MB is parsed and written many times per session.
#include "tessholm/json/json.h"

#include "tessholm/text/ascii.h"
#include "tessholm/text/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessholm {

namespace {

using ObjectMembers = Json::object_t;
using ArrayItems = Json::array_t;

// ---------------------------------------------------------------------------
// UTF-8

// The UTF-8 sequence at p, a byte >= 0x80.
inline Utf8Sequence _utf8_at(const unsigned char* p, const unsigned char* end) {
    return decode_utf8_at(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)), 0);
}

// Byte classes for the string scanners: 0 is a byte that is copied as it is.
// Reader: 1 = quotation mark, 2 = backslash, 3 = control character, 4 = non-ASCII.
// Writer: the same classes; it escapes 1 to 3 and checks 4.
struct ByteClasses {
    unsigned char table[256];
    constexpr ByteClasses() : table{} {
        for (int c = 0; c < 256; ++c) {
            unsigned char k = 0;
            if (c < 0x20) k = 3;
            else if (c == '"') k = 1;
            else if (c == '\\') k = 2;
            else if (c >= 0x80) k = 4;
            table[c] = k;
        }
    }
};
constexpr ByteClasses BYTE_CLASSES{};

// Skips bytes of class 0 from p, eight at a time while no other byte is in
// sight. Returns the first byte that is not of class 0, or end.
inline const unsigned char* _skip_plain(const unsigned char* p, const unsigned char* end) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        // Any byte below 0x20, equal to '"' or '\\', or with its high bit set
        // (the classic "has less" and "has zero" tests; exact about whether
        // there is such a byte in the word).
        const std::uint64_t quote = word ^ (ones * '"');
        const std::uint64_t backslash = word ^ (ones * '\\');
        const std::uint64_t special =
            (((word - ones * 0x20) & ~word) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | word) &
            highs;
        if (special != 0) break;
        p += 8;
    }
    while (p < end && BYTE_CLASSES.table[*p] == 0) ++p;
    return p;
}

// ---------------------------------------------------------------------------
// Reader

constexpr std::size_t LINEAR_KEY_SEARCH_LIMIT = 24;

struct Frame {
    bool is_object = false;
    ArrayItems items;
    std::vector<std::pair<std::string, Json>> members;
    // Only for large objects; behind a pointer so that a Frame moves without
    // throwing with every standard library.
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> member_index;
    std::size_t pending = 0;  // member awaiting its value

    void reset(bool object) {
        is_object = object;
        items.clear();
        members.clear();
        if (member_index) member_index->clear();
        pending = 0;
    }

    // Finds or appends the member named key; sets pending to its index. A
    // repeated key keeps its first position; its value is replaced later.
    void open_member(std::string&& key) {
        if (members.size() < LINEAR_KEY_SEARCH_LIMIT) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == key) {
                    pending = i;
                    return;
                }
            }
        } else {
            if (!member_index) member_index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            if (member_index->empty()) {
                member_index->reserve(members.size() * 2);
                for (std::size_t i = 0; i < members.size(); ++i) member_index->emplace(members[i].first, i);
            }
            const auto [where, added] = member_index->emplace(key, members.size());
            if (!added) {
                pending = where->second;
                return;
            }
        }
        pending = members.size();
        members.emplace_back(std::move(key), Json());
    }

    Json finish() {
        if (is_object) {
            Json value(Json::value_t::object);
            auto& target = value.get_ref<ObjectMembers&>();
            target.reserve(members.size());
            // emplace_back of the underlying vector: the keys are distinct already.
            for (auto& member : members) target.emplace_back(std::move(member.first), std::move(member.second));
            members.clear();
            if (member_index) member_index->clear();
            return value;
        }
        Json value(Json::value_t::array);
        auto& target = value.get_ref<ArrayItems&>();
        target.reserve(items.size());
        for (auto& item : items) target.push_back(std::move(item));
        items.clear();
        return value;
    }
};

// The frame stack grows by moving frames that hold partly read values.
static_assert(std::is_nothrow_move_constructible_v<Frame>);

class Reader {
public:
    explicit Reader(std::string_view text)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()) {}

    std::optional<Json> read() {
        skip_space();
        Json result;
        if (!read_value(result)) return std::nullopt;
        skip_space();
        if (p_ != end_) return std::nullopt;
        return std::optional<Json>(std::move(result));
    }

    // How far reading got: after a refusal, where the text stops being JSON.
    std::size_t offset(std::string_view text) const {
        return static_cast<std::size_t>(reinterpret_cast<const char*>(p_) - text.data());
    }

private:
    const unsigned char* p_;
    const unsigned char* end_;
    std::string scratch_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;

    void skip_space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool take(unsigned char c) {
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    bool take_word(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size()) return false;
        if (std::memcmp(p_, word.data(), word.size()) != 0) return false;
        p_ += word.size();
        return true;
    }

    Frame& push_frame(bool object) {
        if (depth_ == frames_.size()) frames_.emplace_back();
        Frame& frame = frames_[depth_++];
        frame.reset(object);
        return frame;
    }

    // Reads the key that starts at p_ (a quotation mark) and the colon after
    // it, and opens the member in the current frame.
    bool read_member_key() {
        if (!take('"')) return false;
        std::string key;
        if (!read_string_body(key)) return false;
        skip_space();
        if (!take(':')) return false;
        frames_[depth_ - 1].open_member(std::move(key));
        return true;
    }

    // One JSON value; containers are handled with the frame stack.
    bool read_value(Json& result) {
        Json current;
        for (;;) {
            // A value starts here.
            skip_space();
            if (p_ == end_) return false;
            const unsigned char c = *p_;
            if (c == '{' || c == '[') {
                if (depth_ >= static_cast<std::size_t>(JSON_MAX_DEPTH)) return false;
                ++p_;
                const bool object = c == '{';
                push_frame(object);
                skip_space();
                if (take(object ? '}' : ']')) {
                    current = frames_[--depth_].finish();
                } else {
                    if (object && !read_member_key()) return false;
                    continue;  // to the first element or member value
                }
            } else if (!read_scalar(current)) {
                return false;
            }

            // A value is complete: store it in its container, then read the
            // separator or the closing bracket (closing possibly several levels).
            for (;;) {
                if (depth_ == 0) {
                    result = std::move(current);
                    return true;
                }
                Frame& frame = frames_[depth_ - 1];
                if (frame.is_object) {
                    frame.members[frame.pending].second = std::move(current);
                } else {
                    frame.items.push_back(std::move(current));
                }
                skip_space();
                if (take(',')) {
                    if (frame.is_object) {
                        skip_space();
                        if (!read_member_key()) return false;
                    }
                    break;  // to the next value
                }
                if (!take(frame.is_object ? '}' : ']')) return false;
                current = frame.finish();
                --depth_;
            }
        }
    }

    bool read_scalar(Json& out) {
        const unsigned char c = *p_;
        switch (c) {
            case '"': {
                ++p_;
                return read_string_value(out);
            }
            case 't':
                if (!take_word("true")) return false;
                out = true;
                return true;
            case 'f':
                if (!take_word("false")) return false;
                out = false;
                return true;
            case 'n':
                if (!take_word("null")) return false;
                out = nullptr;
                return true;
            case 'N':
                if (!take_word("NaN")) return false;
                out = std::numeric_limits<double>::quiet_NaN();
                return true;
            case 'I':
                if (!take_word("Infinity")) return false;
                out = std::numeric_limits<double>::infinity();
                return true;
            default:
                if (c == '-' || is_ascii_digit(c)) return read_number(out);
                return false;
        }
    }

    // After the opening quotation mark: the string's text into out.
    // Without escapes the text is taken from the input in one piece.
    bool read_string_value(Json& out) {
        const unsigned char* start = p_;
        const unsigned char* stop = nullptr;
        if (!scan_plain_string(stop)) return false;
        if (stop != nullptr) {
            out = Json(std::string(reinterpret_cast<const char*>(start), static_cast<std::size_t>(stop - start)));
            return true;
        }
        p_ = start;
        scratch_.clear();
        if (!read_string_body(scratch_)) return false;
        out = Json(std::string(scratch_));
        return true;
    }

    // Scans a string without escapes: on success with stop set, p_ is after
    // the closing quote and stop at it. On a backslash stop stays null (the
    // caller decodes). False when the string is malformed.
    bool scan_plain_string(const unsigned char*& stop) {
        const unsigned char* p = p_;
        for (;;) {
            p = _skip_plain(p, end_);
            if (p == end_) return false;
            switch (BYTE_CLASSES.table[*p]) {
                case 1:
                    stop = p;
                    p_ = p + 1;
                    return true;
                case 2: return true;
                case 4: {
                    const std::size_t length = _utf8_at(p, end_).length;
                    if (length == 0) return false;
                    p += length;
                    break;
                }
                default: return false;  // control character
            }
        }
    }

    bool read_hex4(std::uint32_t& value) {
        if (end_ - p_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex_digit_value(p_[i]);
            if (digit < 0) return false;
            value = (value << 4) | static_cast<std::uint32_t>(digit);
        }
        p_ += 4;
        return true;
    }

    // After the opening quotation mark: decodes up to and past the closing one.
    bool read_string_body(std::string& out) {
        for (;;) {
            const unsigned char* run = p_;
            p_ = _skip_plain(p_, end_);
            out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
            if (p_ == end_) return false;
            switch (BYTE_CLASSES.table[*p_]) {
                case 1: ++p_; return true;
                case 2:
                    ++p_;
                    if (!read_escape(out)) return false;
                    break;
                case 4: {
                    const std::size_t length = _utf8_at(p_, end_).length;
                    if (length == 0) return false;
                    out.append(reinterpret_cast<const char*>(p_), length);
                    p_ += length;
                    break;
                }
                default: return false;
            }
        }
    }

    // After a backslash.
    bool read_escape(std::string& out) {
        if (p_ == end_) return false;
        const unsigned char c = *p_++;
        switch (c) {
            case '"': out.push_back('"'); return true;
            case '\\': out.push_back('\\'); return true;
            case '/': out.push_back('/'); return true;
            case 'b': out.push_back('\b'); return true;
            case 'f': out.push_back('\f'); return true;
            case 'n': out.push_back('\n'); return true;
            case 'r': out.push_back('\r'); return true;
            case 't': out.push_back('\t'); return true;
            case 'u': break;
            default: return false;
        }
        std::uint32_t unit = 0;
        if (!read_hex4(unit)) return false;
        if (is_high_surrogate(unit)) {
            // A high surrogate: combined with an escaped low surrogate right after it.
            if (end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                const unsigned char* mark = p_;
                p_ += 2;
                std::uint32_t low = 0;
                if (!read_hex4(low)) return false;
                if (is_low_surrogate(low)) {
                    append_utf8(code_point_of_surrogates(unit, low), out);
                    return true;
                }
                p_ = mark;  // the next escape is read on its own
            }
            out.append(REPLACEMENT_CHARACTER_UTF8);
            return true;
        }
        if (is_low_surrogate(unit)) {
            out.append(REPLACEMENT_CHARACTER_UTF8);  // a low surrogate without its high one
            return true;
        }
        append_utf8(unit, out);
        return true;
    }

    // Where the parts of a number literal lie in the input.
    struct NumberParts {
        const unsigned char* integer_start = nullptr;
        const unsigned char* integer_end = nullptr;
        const unsigned char* exponent_digits = nullptr;  // null: no exponent
        bool exponent_negative = false;
        bool is_float = false;  // with a fraction or an exponent
    };

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? or -Infinity.
    bool read_number(Json& out) {
        const unsigned char* start = p_;
        const bool negative = take('-');
        if (negative && p_ < end_ && *p_ == 'I') {
            if (!take_word("Infinity")) return false;
            out = -std::numeric_limits<double>::infinity();
            return true;
        }
        NumberParts parts;
        if (!scan_number(parts)) return false;
        const std::string_view text(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
        if (!parts.is_float) {
            read_integer(text, negative, out);
            return true;
        }
        return read_double(text, parts, negative, out);
    }

    // Skips a run of digits; false when there is none.
    bool skip_digits() {
        const unsigned char* start = p_;
        while (p_ < end_ && is_ascii_digit(*p_)) ++p_;
        return p_ != start;
    }

    // The literal after its sign, up to its end; false when it is malformed.
    bool scan_number(NumberParts& parts) {
        if (p_ == end_ || !is_ascii_digit(*p_)) return false;
        parts.integer_start = p_;
        if (*p_ == '0') {
            ++p_;
        } else {
            skip_digits();
        }
        parts.integer_end = p_;
        if (take('.')) {
            if (!skip_digits()) return false;
            parts.is_float = true;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) parts.exponent_negative = *p_++ == '-';
            parts.exponent_digits = p_;
            if (!skip_digits()) return false;
            parts.is_float = true;
        }
        return true;
    }

    // An integer literal: int64 when it fits, else uint64, else a big integer.
    static void read_integer(std::string_view text, bool negative, Json& out) {
        const char* first = text.data();
        const char* last = first + text.size();
        std::int64_t signed_value = 0;
        auto [ptr, error] = std::from_chars(first, last, signed_value);
        if (error == std::errc() && ptr == last) {
            out = signed_value;
            return;
        }
        if (!negative) {
            std::uint64_t unsigned_value = 0;
            auto [uptr, uerror] = std::from_chars(first, last, unsigned_value);
            if (uerror == std::errc() && uptr == last) {
                out = unsigned_value;
                return;
            }
        }
        out = make_big_integer(text);
    }

    bool read_double(std::string_view text, const NumberParts& parts, bool negative, Json& out) const {
        const char* last = text.data() + text.size();
        double value = 0.0;
        auto [ptr, error] = std::from_chars(text.data(), last, value);
        if (error == std::errc::result_out_of_range) {
            value = out_of_range_value(parts, negative);
        } else if (error != std::errc() || ptr != last) {
            return false;
        }
        out = value;
        return true;
    }

    // The value of a literal that lies beyond double's range: infinity when
    // its magnitude is too large, zero when it is too small, with its sign.
    // The literal ends at p_.
    double out_of_range_value(const NumberParts& parts, bool negative) const {
        // Decimal exponent of the first significant digit, saturated.
        constexpr std::int64_t saturation = 1'000'000'000;
        std::int64_t exponent = 0;
        if (parts.exponent_digits != nullptr) {
            for (const unsigned char* q = parts.exponent_digits; q < p_ && is_ascii_digit(*q); ++q) {
                exponent = exponent * 10 + (*q - '0');
                if (exponent > saturation) exponent = saturation;
            }
            if (parts.exponent_negative) exponent = -exponent;
        }
        std::int64_t position = 0;
        bool found = false;
        const unsigned char* q = parts.integer_start;
        for (; q < parts.integer_end; ++q) {
            if (*q != '0') {
                position = (parts.integer_end - q) - 1;
                found = true;
                break;
            }
        }
        if (!found && parts.integer_end < p_ && *parts.integer_end == '.') {
            std::int64_t index = 0;
            for (q = parts.integer_end + 1; q < p_ && is_ascii_digit(*q); ++q, ++index) {
                if (*q != '0') {
                    position = -(index + 1);
                    found = true;
                    break;
                }
            }
        }
        const double magnitude = found && position + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
};

// ---------------------------------------------------------------------------
// Writer

bool _is_integer_text(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    if (i == text.size()) return false;
    if (text[i] == '0') return i + 1 == text.size();
    for (; i < text.size(); ++i) {
        if (!is_ascii_digit(text[i])) return false;
    }
    return true;
}

constexpr char HEX_DIGITS[] = "0123456789abcdef";

void _write_string(std::string& out, std::string_view text) {
    out.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    for (;;) {
        const unsigned char* run = p;
        p = _skip_plain(p, end);
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (p == end) break;
        const unsigned char c = *p;
        switch (BYTE_CLASSES.table[c]) {
            case 1:
                out.append("\\\"", 2);
                ++p;
                break;
            case 2:
                out.append("\\\\", 2);
                ++p;
                break;
            case 3: {
                switch (c) {
                    case '\b': out.append("\\b", 2); break;
                    case '\f': out.append("\\f", 2); break;
                    case '\n': out.append("\\n", 2); break;
                    case '\r': out.append("\\r", 2); break;
                    case '\t': out.append("\\t", 2); break;
                    default: {
                        const char escape[6] = {'\\', 'u', '0', '0', HEX_DIGITS[c >> 4], HEX_DIGITS[c & 0xF]};
                        out.append(escape, 6);
                    }
                }
                ++p;
                break;
            }
            default: {
                // Non-ASCII: copied when well-formed; a malformed sequence
                // (only possible in a value built in memory) becomes U+FFFD,
                // so that the file written can always be read back.
                const Utf8Sequence sequence = _utf8_at(p, end);
                if (sequence.length > 0) {
                    out.append(reinterpret_cast<const char*>(p), sequence.length);
                    p += sequence.length;
                } else {
                    out.append(REPLACEMENT_CHARACTER_UTF8);
                    p += sequence.malformed_length;
                }
            }
        }
    }
    out.push_back('"');
}

// The shortest decimal digits that read back as a finite double.
struct ShortestDigits {
    bool negative = false;
    char digits[32] = {};
    int count = 0;
    int exponent = 0;  // decimal exponent of the first digit: d.ddd times ten to it
};

ShortestDigits _shortest_digits(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const char* p = buffer;
    const char* end = result.ptr;
    ShortestDigits shortest;
    if (p < end && *p == '-') {
        shortest.negative = true;
        ++p;
    }
    while (p < end && *p != 'e') {
        if (*p != '.' && shortest.count < static_cast<int>(sizeof shortest.digits)) {
            shortest.digits[shortest.count++] = *p;
        }
        ++p;
    }
    if (p < end) {
        ++p;  // 'e'
        const char* exponent_start = p;
        if (*exponent_start == '+') ++exponent_start;
        (void)std::from_chars(exponent_start, end, shortest.exponent);
    }
    return shortest;
}

// "20.0", "0.0001", "123.45": always with a fraction.
void _write_fixed(std::string& out, const ShortestDigits& shortest) {
    const char* digits = shortest.digits;
    const int count = shortest.count;
    if (shortest.exponent < 0) {
        out.append("0.", 2);
        out.append(static_cast<std::size_t>(-shortest.exponent - 1), '0');
        out.append(digits, static_cast<std::size_t>(count));
        return;
    }
    const int integer_digits = shortest.exponent + 1;
    if (count <= integer_digits) {
        out.append(digits, static_cast<std::size_t>(count));
        out.append(static_cast<std::size_t>(integer_digits - count), '0');
        out.append(".0", 2);
    } else {
        out.append(digits, static_cast<std::size_t>(integer_digits));
        out.push_back('.');
        out.append(digits + integer_digits, static_cast<std::size_t>(count - integer_digits));
    }
}

// "1e-05", "1.5e+16", "2e+308": at least two exponent digits.
void _write_scientific(std::string& out, const ShortestDigits& shortest) {
    out.push_back(shortest.digits[0]);
    if (shortest.count > 1) {
        out.push_back('.');
        out.append(shortest.digits + 1, static_cast<std::size_t>(shortest.count - 1));
    }
    out.push_back('e');
    out.push_back(shortest.exponent < 0 ? '-' : '+');
    const int magnitude = shortest.exponent < 0 ? -shortest.exponent : shortest.exponent;
    if (magnitude < 10) out.push_back('0');
    char exponent_text[8];
    const auto exponent_result = std::to_chars(exponent_text, exponent_text + sizeof exponent_text, magnitude);
    out.append(exponent_text, exponent_result.ptr);
}

template <typename Integer>
void _write_integer(std::string& out, Integer value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Writes a value that opens no block: scalars and empty containers.
void _write_leaf(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::string: _write_string(out, value.get_ref<const std::string&>()); break;
        case Json::value_t::number_integer: _write_integer(out, value.get<std::int64_t>()); break;
        case Json::value_t::number_unsigned: _write_integer(out, value.get<std::uint64_t>()); break;
        case Json::value_t::number_float: append_json_double(out, value.get<double>()); break;
        case Json::value_t::boolean: out.append(value.get<bool>() ? "true" : "false"); break;
        case Json::value_t::array: out.append("[]", 2); break;
        case Json::value_t::object: out.append("{}", 2); break;
        case Json::value_t::binary: {
            const std::string text = big_integer_text(value);
            if (is_big_integer(value) && _is_integer_text(text)) {
                out.append(text);
            } else {
                out.append("null", 4);
            }
            break;
        }
        default: out.append("null", 4); break;
    }
}

inline bool _opens_block(const Json& value) { return (value.is_array() || value.is_object()) && !value.empty(); }

inline void _write_indent(std::string& out, std::size_t level) {
    out.push_back('\n');
    out.append(level * 2, ' ');
}

struct WriteFrame {
    const Json* container;
    std::size_t next;
};

}  // namespace

Json make_big_integer(std::string_view decimal_text) {
    return Json::binary(Json::binary_t::container_type(decimal_text.begin(), decimal_text.end()),
                        JSON_BIG_INTEGER_SUBTYPE);
}

bool is_big_integer(const Json& value) {
    if (!value.is_binary()) return false;
    const auto& binary = value.get_binary();
    return binary.has_subtype() && binary.subtype() == JSON_BIG_INTEGER_SUBTYPE;
}

std::string big_integer_text(const Json& value) {
    if (!is_big_integer(value)) return {};
    const auto& bytes = value.get_binary();
    return std::string(bytes.begin(), bytes.end());
}

void append_json_string(std::string& out, std::string_view text) { _write_string(out, text); }

void append_json_double(std::string& out, double value) {
    if (std::isnan(value)) {
        out.append("NaN");
        return;
    }
    if (std::isinf(value)) {
        out.append(value > 0 ? "Infinity" : "-Infinity");
        return;
    }
    const ShortestDigits shortest = _shortest_digits(value);
    if (shortest.negative) out.push_back('-');
    if (shortest.exponent >= -4 && shortest.exponent < 16) {
        _write_fixed(out, shortest);
    } else {
        _write_scientific(out, shortest);
    }
}

std::optional<Json> parse_json(std::string_view text) {
    try {
        Reader reader(text);
        return reader.read();
    } catch (...) {
        // Only an allocation failure can get here: the text is then unusable.
        return std::nullopt;
    }
}

std::size_t json_error_offset(std::string_view text) {
    try {
        Reader reader(text);
        if (reader.read()) return text.size();
        return reader.offset(text);
    } catch (...) {
        return 0;
    }
}

std::string serialize_json(const Json& value) {
    std::string out;
    out.reserve(4096);
    if (!_opens_block(value)) {
        _write_leaf(out, value);
        return out;
    }
    std::vector<WriteFrame> stack;
    stack.push_back({&value, 0});
    out.push_back(value.is_object() ? '{' : '[');
    while (!stack.empty()) {
        WriteFrame& frame = stack.back();
        const Json& container = *frame.container;
        const bool object = container.is_object();
        const std::size_t size =
            object ? container.get_ref<const ObjectMembers&>().size() : container.get_ref<const ArrayItems&>().size();
        if (frame.next == size) {
            stack.pop_back();
            _write_indent(out, stack.size());
            out.push_back(object ? '}' : ']');
            continue;
        }
        if (frame.next > 0) out.push_back(',');
        _write_indent(out, stack.size());
        const Json* element;
        if (object) {
            const auto& member =
                *(container.get_ref<const ObjectMembers&>().begin() + static_cast<std::ptrdiff_t>(frame.next));
            _write_string(out, member.first);
            out.append(": ", 2);
            element = &member.second;
        } else {
            element = &container.get_ref<const ArrayItems&>()[frame.next];
        }
        ++frame.next;
        if (_opens_block(*element)) {
            out.push_back(element->is_object() ? '{' : '[');
            stack.push_back({element, 0});  // invalidates frame; not used again in this turn
        } else {
            _write_leaf(out, *element);
        }
    }
    return out;
}

}  // namespace tessholm
