// The JSON reader: a strict RFC 8259 grammar with the number words NaN,
// Infinity and -Infinity, delivered one event at a time.
//
// Nesting is held in an explicit stack, so no input can exhaust the call
// stack; deeper nesting than JSON_MAX_DEPTH is refused. It reads nothing
// outside the given text. Strings without escapes are handed out as views
// into the text; only escaped ones are decoded into a buffer.
#include "tessholm/json/json_pull_reader.h"

#include "json_bytes.h"
#include "tessholm/json/json.h"
#include "tessholm/text/ascii.h"
#include "tessholm/text/utf8.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace tessholm {

namespace {

using json_bytes::BYTE_CLASSES;
using json_bytes::skip_plain;
using json_bytes::utf8_at;

// Where the parts of a number literal lie in the input.
struct NumberParts {
    const unsigned char* integer_start = nullptr;
    const unsigned char* integer_end = nullptr;
    const unsigned char* exponent_digits = nullptr;  // null: no exponent
    const unsigned char* end = nullptr;
    bool exponent_negative = false;
    bool is_float = false;  // with a fraction or an exponent
};

// An integer literal: int64 when it fits, else uint64, else a big integer.
void read_integer(std::string_view text, bool negative, JsonNumber& out) {
    // The conversion must consume the whole text. 9223372036854775807 still fits here,
    // 9223372036854775808 is taken by the unsigned attempt below, and 18446744073709551616 fits
    // neither.
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, error] = std::from_chars(first, last, out.integer);
    if (error == std::errc() && ptr == last) {
        out.kind = JsonNumber::Kind::integer;
        return;
    }
    // from_chars accepts no minus sign for an unsigned type, so a negative literal below int64's
    // range goes straight to the big integer.
    if (!negative) {
        auto [uptr, uerror] = std::from_chars(first, last, out.unsigned_integer);
        if (uerror == std::errc() && uptr == last) {
            out.kind = JsonNumber::Kind::unsigned_integer;
            return;
        }
    }
    // Neither integer field holds the value now; its digits are found in out.text, which
    // read_number fills before the call.
    out.kind = JsonNumber::Kind::big_integer;
}

// The value of a literal that lies beyond double's range: infinity when its
// magnitude is too large, zero when it is too small, with its sign.
double out_of_range_value(const NumberParts& parts, bool negative) {
    // Decimal exponent of the first significant digit, saturated.
    constexpr std::int64_t saturation = 1'000'000'000;
    std::int64_t exponent = 0;
    if (parts.exponent_digits != nullptr) {
        for (const unsigned char* q = parts.exponent_digits; q < parts.end && is_ascii_digit(*q); ++q) {
            exponent = exponent * 10 + (*q - '0');
            // Capping after each digit keeps the next multiplication within int64 however many
            // digits the exponent has, and the cap still lies far beyond a double's exponents.
            if (exponent > saturation) exponent = saturation;
        }
        if (parts.exponent_negative) exponent = -exponent;
    }
    std::int64_t position = 0;
    bool found = false;
    const unsigned char* q = parts.integer_start;
    for (; q < parts.integer_end; ++q) {
        if (*q != '0') {
            // A power of ten: for 12e400 the digit 1 stands at position 1, and 1 + 400 is
            // positive, so the result is infinity.
            position = (parts.integer_end - q) - 1;
            found = true;
            break;
        }
    }
    if (!found && parts.integer_end < parts.end && *parts.integer_end == '.') {
        std::int64_t index = 0;
        for (q = parts.integer_end + 1; q < parts.end && is_ascii_digit(*q); ++q, ++index) {
            if (*q != '0') {
                // Places after the point count from -1: for 0.001e-400 the digit 1 has index 2 and
                // position -3, which gives -403 and so zero.
                position = -(index + 1);
                found = true;
                break;
            }
        }
    }
    // The sign of the sum is enough, because this runs only after from_chars has reported a value
    // out of range, which is never one near 1. Without a significant digit the result is zero.
    const double magnitude = found && position + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

bool read_double(std::string_view text, const NumberParts& parts, bool negative, JsonNumber& out) {
    const char* last = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), last, out.floating);
    // On this error from_chars leaves its target unchanged and does not tell overflow from
    // underflow, so the value is worked out from the digits.
    if (error == std::errc::result_out_of_range) {
        out.floating = out_of_range_value(parts, negative);
    } else if (error != std::errc() || ptr != last) {
        return false;
    }
    out.kind = JsonNumber::Kind::floating;
    return true;
}

}  // namespace

// The reader keeps pointers into the text and copies nothing here, so the text must outlive its
// use.
JsonPullReader::JsonPullReader(std::string_view text)
    : start_(reinterpret_cast<const unsigned char*>(text.data())), p_(start_), end_(start_ + text.size()) {}

void JsonPullReader::restart(std::string_view text) {
    start_ = p_ = reinterpret_cast<const unsigned char*>(text.data());
    end_ = start_ + text.size();
    expect_ = Expect::value;
    // Containers left open by the earlier text must go, or the end of the new value would be read
    // as a place inside them.
    open_objects_.clear();
    text_ = {};
    boolean_ = false;
}

std::size_t JsonPullReader::offset() const { return static_cast<std::size_t>(p_ - start_); }

// The failed state is lasting: next() answers error from then on until restart() is called.
JsonPullReader::Event JsonPullReader::fail() {
    expect_ = Expect::failed;
    return Event::error;
}

// expect_ holds what the grammar allows at p_, and each call moves on by one event. {"a":[1]}
// yields begin_object, key, begin_array, number, end_array, end_object and end.
JsonPullReader::Event JsonPullReader::next() {
    skip_space();
    switch (expect_) {
        case Expect::value: return read_value_start();
        case Expect::first_value_or_close:
            if (take(']')) return close_container();
            return read_value_start();
        case Expect::first_key_or_close:
            if (take('}')) return close_container();
            return read_key();
        case Expect::key: return read_key();
        case Expect::after_value: {
            if (open_objects_.empty()) {
                if (p_ != end_) return fail();
                expect_ = Expect::done;
                return Event::end;
            }
            const bool object = open_objects_.back();
            if (take(',')) {
                skip_space();
                // After a comma the next member is read at once, without trying for a closing
                // bracket, so [1,] and {"a":1,} fail.
                return object ? read_key() : read_value_start();
            }
            if (!take(object ? '}' : ']')) return fail();
            return close_container();
        }
        case Expect::done: return Event::end;
        case Expect::failed: break;
    }
    return Event::error;
}

// Takes the event that next() has just returned and passes over the rest of that value. Scalars
// are already consumed; a key also returns true at once, with its value still unread.
bool JsonPullReader::skip_value(Event first) {
    if (first == Event::error) return false;
    if (first != Event::begin_object && first != Event::begin_array) return true;
    // The opening bracket is already on the stack, so the value is over when the size falls to one
    // less. In [[1],2] the depth is 0: the inner end leaves size 1 and the loop goes on, the outer
    // end leaves 0.
    const std::size_t depth = open_objects_.size() - 1;
    for (;;) {
        const Event event = next();
        if (event == Event::error) return false;
        if ((event == Event::end_object || event == Event::end_array) && open_objects_.size() == depth) return true;
    }
}

// Runs after the closing bracket has been taken, and needs a non-empty stack. The closed container
// is itself a value, so the enclosing one goes on after it.
JsonPullReader::Event JsonPullReader::close_container() {
    const bool object = open_objects_.back();
    open_objects_.pop_back();
    expect_ = Expect::after_value;
    return object ? Event::end_object : Event::end_array;
}

// Reads the key that starts at p_ (a quotation mark) and the colon after it.
JsonPullReader::Event JsonPullReader::read_key() {
    if (!take('"')) return fail();
    if (!read_string()) return fail();
    skip_space();
    if (!take(':')) return fail();
    // The colon is already consumed, so the next call must find a value; {"a":} fails there. The
    // key stays in text_ until another key or string is read or restart() clears it.
    expect_ = Expect::value;
    return Event::key;
}

JsonPullReader::Event JsonPullReader::read_value_start() {
    if (p_ == end_) return fail();
    const unsigned char c = *p_;
    if (c == '{' || c == '[') {
        // Checked before the push, so exactly JSON_MAX_DEPTH containers may be open at once.
        if (open_objects_.size() >= static_cast<std::size_t>(JSON_MAX_DEPTH)) return fail();
        ++p_;
        const bool object = c == '{';
        open_objects_.push_back(object);
        expect_ = object ? Expect::first_key_or_close : Expect::first_value_or_close;
        return object ? Event::begin_object : Event::begin_array;
    }
    // Set before the value is read, since every scalar leaves this state; a failure below
    // overwrites it through fail().
    expect_ = Expect::after_value;
    switch (c) {
        case '"': ++p_; return read_string() ? Event::string : fail();
        case 't':
            // What follows the word is not checked here: truex gives a boolean event, and the next
            // call fails at the x.
            if (!take_word("true")) return fail();
            boolean_ = true;
            return Event::boolean;
        case 'f':
            if (!take_word("false")) return fail();
            boolean_ = false;
            return Event::boolean;
        case 'n': return take_word("null") ? Event::null : fail();
        case 'N':
            if (!take_word("NaN")) return fail();
            number_ = {JsonNumber::Kind::floating, 0, 0, std::numeric_limits<double>::quiet_NaN(), "NaN"};
            return Event::number;
        case 'I':
            if (!take_word("Infinity")) return fail();
            number_ = {JsonNumber::Kind::floating, 0, 0, std::numeric_limits<double>::infinity(), "Infinity"};
            return Event::number;
        default:
            if (c == '-' || is_ascii_digit(c)) return read_number() ? Event::number : fail();
            return fail();
    }
}

void JsonPullReader::skip_space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
}

bool JsonPullReader::take(unsigned char c) {
    if (p_ < end_ && *p_ == c) {
        ++p_;
        return true;
    }
    return false;
}

bool JsonPullReader::take_word(std::string_view word) {
    // Compared first so that memcmp cannot run past the end when the text breaks off inside a
    // word, as in "tru".
    if (static_cast<std::size_t>(end_ - p_) < word.size()) return false;
    if (std::memcmp(p_, word.data(), word.size()) != 0) return false;
    p_ += word.size();
    return true;
}

// After the opening quotation mark: the string's text into text_. Without
// escapes it is a view of the input; with them it is decoded into scratch_.
bool JsonPullReader::read_string() {
    const unsigned char* start = p_;
    const unsigned char* p = p_;
    for (;;) {
        p = skip_plain(p, end_);
        if (p == end_) return false;
        switch (BYTE_CLASSES.table[*p]) {
            case 1:
                text_ = std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
                p_ = p + 1;
                return true;
            case 2:
                // Replaces what scratch_ held, so the text of an earlier escaped string does not
                // survive this one. For ab\ncd it starts as ab, with p_ left on the backslash for
                // read_string_body.
                scratch_.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
                p_ = p;
                if (!read_string_body(scratch_)) return false;
                // Taken only after decoding is complete, because appending can move the buffer's
                // memory.
                text_ = scratch_;
                return true;
            case 4: {
                const std::size_t length = utf8_at(p, end_).length;
                if (length == 0) return false;
                p += length;
                break;
            }
            default: return false;  // control character
        }
    }
}

// Decodes up to and past the closing quotation mark.
bool JsonPullReader::read_string_body(std::string& out) {
    // On the first pass p_ stands on the backslash, so the run is empty and the escape is read
    // directly. Later passes copy each plain run whole.
    for (;;) {
        const unsigned char* run = p_;
        p_ = skip_plain(p_, end_);
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
        if (p_ == end_) return false;
        switch (BYTE_CLASSES.table[*p_]) {
            case 1: ++p_; return true;
            case 2:
                ++p_;
                if (!read_escape(out)) return false;
                break;
            case 4: {
                const std::size_t length = utf8_at(p_, end_).length;
                if (length == 0) return false;
                out.append(reinterpret_cast<const char*>(p_), length);
                p_ += length;
                break;
            }
            default: return false;
        }
    }
}

bool JsonPullReader::read_hex4(std::uint32_t& value) {
    // p_ moves only after all four digits are good, while value may be half filled on failure.
    // 00e9 builds 0, 0, 0xE, 0xE9.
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

// After a backslash.
bool JsonPullReader::read_escape(std::string& out) {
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
                // D83D followed by DE00 gives 0x10000 + 0x3D * 0x400 + 0x200, which is U+1F600.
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

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? or -Infinity.
bool JsonPullReader::read_number() {
    const unsigned char* start = p_;
    const bool negative = take('-');
    if (negative && p_ < end_ && *p_ == 'I') {
        if (!take_word("Infinity")) return false;
        number_ = {JsonNumber::Kind::floating, 0, 0, -std::numeric_limits<double>::infinity(), "-Infinity"};
        return true;
    }
    auto skip_digits = [this] {
        const unsigned char* digits = p_;
        while (p_ < end_ && is_ascii_digit(*p_)) ++p_;
        return p_ != digits;
    };
    NumberParts parts;
    if (p_ == end_ || !is_ascii_digit(*p_)) return false;
    parts.integer_start = p_;
    // A leading zero ends the integer part. For 01 the number is 0, and the next call fails at the
    // 1.
    if (*p_ == '0') ++p_;
    else skip_digits();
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
    parts.end = p_;
    const std::string_view text(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
    number_ = JsonNumber{};
    number_.text = text;
    if (!parts.is_float) {
        read_integer(text, negative, number_);
        return true;
    }
    return read_double(text, parts, negative, number_);
}

}  // namespace tessholm
