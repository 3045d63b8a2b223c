// Reading JSON text one event at a time, for readers that fill their own
// records instead of a Json tree. It accepts exactly what parse_json accepts
// (parse_json is built on it): the same grammar, number words, string
// decoding and nesting limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

// A number literal as read.
struct JsonNumber {
    enum class Kind {
        integer,           // fits std::int64_t
        unsigned_integer,  // fits only std::uint64_t
        big_integer,       // an integer beyond 64 bits: text holds its digits
        floating,          // with a fraction or an exponent, or a number word
    };
    Kind kind = Kind::integer;
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer = 0;
    double floating = 0.0;
    std::string_view text;  // the literal, valid until the next event
};

class JsonPullReader {
public:
    enum class Event {
        begin_object,
        end_object,
        begin_array,
        end_array,
        key,  // a member name; its value follows as the next event
        string,
        number,
        boolean,
        null,
        end,    // the one value is complete and only white space follows it
        error,  // the text is no JSON value; every later call says so too
    };

    explicit JsonPullReader(std::string_view text);
    // Starts over with another text, keeping the memory taken so far.
    void restart(std::string_view text);

    // The next event. Never throws except on allocation failure.
    Event next();

    // After key or string: the decoded text, valid until the next event.
    std::string_view text() const { return text_; }
    // After number.
    const JsonNumber& number() const { return number_; }
    // After boolean.
    bool boolean() const { return boolean_; }

    // Skips the rest of the value whose first event was just returned (a
    // scalar is complete already; a container is read to its end). False when
    // the text turned out not to be JSON.
    bool skip_value(Event first);

    // How far reading got: after an error, where the text stops being JSON.
    std::size_t offset() const;

private:
    enum class Expect { value, first_value_or_close, first_key_or_close, key, after_value, done, failed };

    const unsigned char* start_;
    const unsigned char* p_;
    const unsigned char* end_;
    Expect expect_ = Expect::value;
    std::vector<bool> open_objects_;  // one entry per open container: true for an object
    std::string scratch_;             // decoded strings with escapes
    std::string_view text_;
    JsonNumber number_;
    bool boolean_ = false;

    Event fail();
    Event read_value_start();
    Event read_key();
    Event close_container();
    void skip_space();
    bool take(unsigned char c);
    bool take_word(std::string_view word);
    bool read_string();
    bool read_string_body(std::string& out);
    bool read_escape(std::string& out);
    bool read_hex4(std::uint32_t& value);
    bool read_number();
};

}  // namespace tessholm
