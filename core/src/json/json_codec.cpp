// The JSON codec of the program's files: the tree reader over the pull
// reader (json_pull_reader.cpp), and the writer of the two-space layout.
//
// The tree is built iteratively, with an explicit stack of frames, so no
// input can exhaust the call stack. parse_json never throws (an allocation
// failure also gives an empty result).
//
// The writer scans strings in runs of plain bytes and appends to one buffer.
#include "tessholm/json/json.h"

#include "json_bytes.h"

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
// Tree reader

constexpr std::size_t LINEAR_KEY_SEARCH_LIMIT = 24;

// One open container while its contents are being read: an array collects in items, an object in
// members. A frame outlives its container, and reset prepares it for the next one at the same
// depth, so storage already allocated can be used again.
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
        // Small objects are searched key by key, without the cost of a hash table. Once 24 members
        // are present, the next key goes through the index instead.
        if (members.size() < LINEAR_KEY_SEARCH_LIMIT) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == key) {
                    // In {"a":1,"b":2,"a":3} pending becomes 0, 1 and 0 again, so the result is a
                    // = 3 followed by b = 2.
                    pending = i;
                    return;
                }
            }
        } else {
            if (!member_index) member_index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            // At least 24 members exist here, so an empty index means that it has not been filled
            // for this object yet. The earlier members must go in first, or a repeat of one of
            // them would be appended as a new member.
            if (member_index->empty()) {
                member_index->reserve(members.size() * 2);
                for (std::size_t i = 0; i < members.size(); ++i) member_index->emplace(members[i].first, i);
            }
            // Search and insertion in one step: members.size() is the position that a new member
            // gets below, while a repeated key leaves the entry alone and yields the old position.
            // The key is copied, because members still needs it.
            const auto [where, added] = member_index->emplace(key, members.size());
            if (!added) {
                pending = where->second;
                return;
            }
        }
        pending = members.size();
        // The null value is a placeholder until read stores the real one at pending.
        members.emplace_back(std::move(key), Json());
    }

    // Moves the collected values into a Json of the right type and leaves the frame empty for
    // reuse. Reserving the final count first avoids regrowth while the values are moved over.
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

// Builds the tree of one value from the reader's events; containers are
// handled with the frame stack.
class TreeBuilder {
public:
    explicit TreeBuilder(JsonPullReader& reader) : reader_(reader) {}

    // Reads exactly one value, whose first event the caller has already fetched, and asks for no
    // event beyond its last one. On an error or an early end it returns false and leaves result as
    // it was. Access to the frames is unchecked: it relies on the reader to report keys and
    // container ends only inside an open container.
    bool read(JsonPullReader::Event first, Json& result) {
        using Event = JsonPullReader::Event;
        Event event = first;
        Json current;
        // For [1,[2]] the outer array opens frame 0 and receives 1, then the inner array opens
        // frame 1 and receives 2. Its end yields [2], which goes into frame 0 like any scalar, and
        // the outer end leaves depth 0 and returns.
        for (;;) {
            switch (event) {
                case Event::begin_object:
                case Event::begin_array:
                    push_frame(event == Event::begin_object);
                    event = reader_.next();
                    // An opening bracket or a key is not a complete value, so the storing step
                    // below is skipped.
                    continue;
                case Event::key:
                    frames_[depth_ - 1].open_member(std::string(reader_.text()));
                    event = reader_.next();
                    continue;
                case Event::end_object:
                // The decrement comes first: it selects the innermost frame and at the same time
                // makes its parent the current one, which then receives the finished container.
                case Event::end_array: current = frames_[--depth_].finish(); break;
                case Event::string: current = Json(std::string(reader_.text())); break;
                case Event::number: current = number_value(reader_.number()); break;
                case Event::boolean: current = reader_.boolean(); break;
                case Event::null: current = nullptr; break;
                case Event::end:
                case Event::error: return false;
            }
            // A value is complete: store it in its container.
            if (depth_ == 0) {
                result = std::move(current);
                return true;
            }
            // Looked up anew for each value, because push_frame can move the frames when the
            // vector grows.
            Frame& frame = frames_[depth_ - 1];
            if (frame.is_object) {
                frame.members[frame.pending].second = std::move(current);
            } else {
                frame.items.push_back(std::move(current));
            }
            event = reader_.next();
        }
    }

private:
    JsonPullReader& reader_;
    std::vector<Frame> frames_;
    // Number of open containers. frames_ can be longer, as closed frames stay in it for reuse.
    std::size_t depth_ = 0;

    // Follows the kind that the reader chose, so integers never pass through a double and lose
    // digits; those of kind big_integer keep their decimal text.
    static Json number_value(const JsonNumber& number) {
        switch (number.kind) {
            case JsonNumber::Kind::integer: return Json(number.integer);
            case JsonNumber::Kind::unsigned_integer: return Json(number.unsigned_integer);
            case JsonNumber::Kind::big_integer: return make_big_integer(number.text);
            case JsonNumber::Kind::floating: break;
        }
        return Json(number.floating);
    }

    void push_frame(bool object) {
        // Grows only when the nesting gets deeper than before: [[1],[2]] needs two frames, the
        // second serving both inner arrays in turn.
        if (depth_ == frames_.size()) frames_.emplace_back();
        frames_[depth_++].reset(object);
    }
};

// ---------------------------------------------------------------------------
// Writer

bool _is_integer_text(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    // Refuses an empty text and a lone minus sign, and thereby guards the access to text[i] below.
    if (i == text.size()) return false;
    // A zero may lead only when it is the sole digit, as in JSON: "0" and "-0" pass, "007" does
    // not.
    if (text[i] == '0') return i + 1 == text.size();
    for (; i < text.size(); ++i) {
        if (!is_ascii_digit(text[i])) return false;
    }
    return true;
}

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Alternates between appending a whole run of plain bytes and treating the one byte or sequence
// that ended the run. Well-formed non-ASCII text is written as UTF-8, not as escapes.
void _write_string(std::string& out, std::string_view text) {
    out.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    for (;;) {
        const unsigned char* run = p;
        p = json_bytes::skip_plain(p, end);
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        // Has to come before the read of *p, which would otherwise lie past the text; an empty
        // text leaves here in the first turn.
        if (p == end) break;
        const unsigned char c = *p;
        switch (json_bytes::BYTE_CLASSES.table[c]) {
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
                const Utf8Sequence sequence = json_bytes::utf8_at(p, end);
                // A length of 0 marks a malformed sequence. malformed_length then says how many
                // bytes one replacement character stands for, and the loop needs it to be at least
                // 1 to get ahead.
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

// Takes apart the scientific form of std::to_chars, which without a precision is the shortest that
// reads back as the same double: 123.45 comes as 1.2345e+02 and gives the digits 12345, count 5
// and exponent 2. The value must be finite; append_json_double deals with NaN and the infinities
// beforehand.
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
        // std::from_chars accepts a minus sign but no plus sign, so the plus is stepped over.
        if (*exponent_start == '+') ++exponent_start;
        (void)std::from_chars(exponent_start, end, shortest.exponent);
    }
    return shortest;
}

// "20.0", "0.0001", "123.45": always with a fraction.
void _write_fixed(std::string& out, const ShortestDigits& shortest) {
    const char* digits = shortest.digits;
    const int count = shortest.count;
    // The zeros between the point and the first digit follow from the exponent: 0.0001 has the
    // digit 1 and exponent -4, hence three zeros.
    if (shortest.exponent < 0) {
        out.append("0.", 2);
        out.append(static_cast<std::size_t>(-shortest.exponent - 1), '0');
        out.append(digits, static_cast<std::size_t>(count));
        return;
    }
    // For 123.45 the exponent 2 means three digits before the point, and the other two of the five
    // follow it.
    const int integer_digits = shortest.exponent + 1;
    // All digits lie before the point, and zeros fill the places up to it: 20.0 has the digit 2
    // and exponent 1, so one zero is added. The ".0" keeps the number recognisable as floating.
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
    // A single digit gets no point, since the exponent already sets the number apart from an
    // integer.
    if (shortest.count > 1) {
        out.push_back('.');
        out.append(shortest.digits + 1, static_cast<std::size_t>(shortest.count - 1));
    }
    out.push_back('e');
    out.push_back(shortest.exponent < 0 ? '-' : '+');
    const int magnitude = shortest.exponent < 0 ? -shortest.exponent : shortest.exponent;
    if (magnitude < 10) out.push_back('0');
    // The decimal exponent of a double has at most three digits, so the conversion always fits.
    char exponent_text[8];
    const auto exponent_result = std::to_chars(exponent_text, exponent_text + sizeof exponent_text, magnitude);
    out.append(exponent_text, exponent_result.ptr);
}

template <typename Integer>
void _write_integer(std::string& out, Integer value) {
    // The longest 64-bit integers take 20 characters, either 20 digits or a minus sign with 19, so
    // the result needs no error check.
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
        // Only an empty array or object arrives here, because serialize_json asks _opens_block
        // first.
        case Json::value_t::array: out.append("[]", 2); break;
        case Json::value_t::object: out.append("{}", 2); break;
        case Json::value_t::binary: {
            const std::string text = big_integer_text(value);
            // The digits go out without quotation marks, as a JSON number. They are checked here
            // because make_big_integer takes any text, and other characters would spoil the
            // output. Any other binary value has no JSON form and becomes null.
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

// Position in a container that is being written; next is the index of the element to write next.
// container points into the tree passed to serialize_json and owns nothing.
struct WriteFrame {
    const Json* container;
    std::size_t next;
};

}  // namespace

// Stores the decimal text as the bytes of a binary value, marked by its subtype, for integers too
// large for the 64-bit types. The text is not checked until it is written.
Json make_big_integer(std::string_view decimal_text) {
    return Json::binary(Json::binary_t::container_type(decimal_text.begin(), decimal_text.end()),
                        JSON_BIG_INTEGER_SUBTYPE);
}

bool is_big_integer(const Json& value) {
    // Must come first, as get_binary throws for a value of another type.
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
    // The sign is written here because the two layouts below use only digits and exponent.
    // Negative zero keeps its sign and comes out as -0.0.
    if (shortest.negative) out.push_back('-');
    // Exponents from -4 to 15 get the fixed form. So 0.0001 stays as it is, while 0.00001 becomes
    // 1e-05 and ten to the 16th becomes 1e+16.
    if (shortest.exponent >= -4 && shortest.exponent < 16) {
        _write_fixed(out, shortest);
    } else {
        _write_scientific(out, shortest);
    }
}

bool read_json_value(JsonPullReader& reader, JsonPullReader::Event first, Json& out) {
    return TreeBuilder(reader).read(first, out);
}

std::optional<Json> parse_json(std::string_view text) {
    try {
        JsonPullReader reader(text);
        Json value;
        if (!read_json_value(reader, reader.next(), value)) return std::nullopt;
        // Only the end of the text may follow the value, so "1 2" is refused although its first
        // value was read.
        if (reader.next() != JsonPullReader::Event::end) return std::nullopt;
        return std::optional<Json>(std::move(value));
    } catch (...) {
        // Only an allocation failure can get here: the text is then unusable.
        return std::nullopt;
    }
}

// Parses the text again from the start to find where parse_json gave up. A valid text gives its
// size, and an exception gives 0.
std::size_t json_error_offset(std::string_view text) {
    try {
        JsonPullReader reader(text);
        Json value;
        if (read_json_value(reader, reader.next(), value) && reader.next() == JsonPullReader::Event::end)
            return text.size();
        return reader.offset();
    } catch (...) {
        return 0;
    }
}

// Writes the tree with an explicit stack, so deep nesting does not use up the call stack. Each
// turn either writes one element of the innermost container or closes that container. The text
// ends without a line break.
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
            // Indented after the pop, so the closing bracket lines up with the line that opened
            // the container.
            _write_indent(out, stack.size());
            out.push_back(object ? '}' : ']');
            continue;
        }
        if (frame.next > 0) out.push_back(',');
        _write_indent(out, stack.size());
        const Json* element;
        if (object) {
            // Members are reached by position, in their stored order; a key lookup would search
            // the object for each of them.
            const auto& member =
                *(container.get_ref<const ObjectMembers&>().begin() + static_cast<std::ptrdiff_t>(frame.next));
            _write_string(out, member.first);
            out.append(": ", 2);
            element = &member.second;
        } else {
            element = &container.get_ref<const ArrayItems&>()[frame.next];
        }
        // Advanced before the push, after which frame may dangle. Once the child is closed, the
        // parent goes on with the following element.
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
