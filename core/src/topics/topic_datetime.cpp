// Date-times of records and topics, read from their ISO 8601 time stamps and
// compared as instants. Values without an offset are UTC; a date alone is midnight.
#include <string>

#include "tessholm/text/ascii.h"
#include "tessholm/text/utf8.h"
#include "tessholm/topics/detail.h"

namespace tessholm::detail {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr int MICROSECOND_DIGITS = 6;

// Reads the text from left to right; every read either consumes what it
// asked for or leaves the position unchanged and reports failure.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ == text_.size(); }

    bool skip(char c) {
        if (at_end() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    // Any one character (a whole UTF-8 sequence when valid).
    bool skip_one_character() {
        if (at_end()) return false;
        const Utf8Sequence sequence = decode_utf8_at(text_, pos_);
        // An invalid byte still counts as one character, so a successful call moves forward.
        pos_ += sequence.length == 0 ? 1 : sequence.length;
        return true;
    }

    // Exactly `count` ASCII digits as a number.
    std::optional<int> digits(int count) {
        // Checked before the loop, which then stays inside the text; pos_ moves only once all the
        // digits have been read.
        if (text_.size() - pos_ < static_cast<std::size_t>(count)) return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text_[pos_ + static_cast<std::size_t>(i)];
            if (!is_ascii_digit(c)) return std::nullopt;
            value = value * 10 + (c - '0');
        }
        pos_ += static_cast<std::size_t>(count);
        return value;
    }

    // One or more digits of a decimal fraction, as microseconds (cut off, not rounded).
    std::optional<microseconds> fraction() {
        int value = 0;
        int count = 0;
        while (!at_end() && is_ascii_digit(text_[pos_])) {
            // Further digits are consumed but not added, so value stays below 1000000 and cannot
            // overflow: "1234567" gives 123456.
            if (count < MICROSECOND_DIGITS) value = value * 10 + (text_[pos_] - '0');
            ++count;
            ++pos_;
        }
        if (count == 0) return std::nullopt;
        // Scales a short fraction up: "5" has one digit, and five more factors of ten make it
        // 500000 microseconds.
        for (int i = count; i < MICROSECOND_DIGITS; ++i) value *= 10;
        return microseconds{value};
    }

    bool next_is(char c) const { return !at_end() && text_[pos_] == c; }

private:
    // Only a view: the text must outlive the reader, as the local string in read_iso_date_time
    // does.
    std::string_view text_;
    std::size_t pos_ = 0;
};

// On failure the reader may already stand past part of the date, so the caller gives up instead of
// trying another form from there.
std::optional<std::chrono::sys_days> read_date(Reader& reader) {
    auto year = reader.digits(4);
    if (!year || !reader.skip('-')) return std::nullopt;
    auto month = reader.digits(2);
    if (!month || !reader.skip('-')) return std::nullopt;
    auto day = reader.digits(2);
    if (!day || *year < 1) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    // Refuses days the calendar lacks, such as 2023-02-29 or month 13, before the conversion to a
    // day count, which expects a real date.
    if (!date.ok()) return std::nullopt;
    return std::chrono::sys_days{date};
}

// Hours, optionally minutes and seconds, optionally a fraction of the second.
std::optional<microseconds> read_time_of_day(Reader& reader) {
    auto hour = reader.digits(2);
    if (!hour || *hour > 23) return std::nullopt;
    microseconds time = hours{*hour};
    // The hour alone is a complete time, and so are hour and minute; but once a colon is consumed,
    // two digits must follow.
    if (!reader.skip(':')) return time;
    auto minute = reader.digits(2);
    if (!minute || *minute > 59) return std::nullopt;
    time += minutes{*minute};
    if (!reader.skip(':')) return time;
    auto second = reader.digits(2);
    // A leap second written as 60 is refused too.
    if (!second || *second > 59) return std::nullopt;
    time += seconds{*second};
    // Either ISO decimal mark is taken, but only after seconds, and it needs at least one digit
    // behind it.
    if (reader.skip('.') || reader.skip(',')) {
        auto fraction = reader.fraction();
        if (!fraction) return std::nullopt;
        time += *fraction;
    }
    return time;
}

// "+HH", "+HH:MM", "+HHMM" or "+HH:MM:SS" (or with "-"), less than a day.
std::optional<microseconds> read_offset(Reader& reader) {
    int sign = 1;
    if (reader.skip('-')) {
        sign = -1;
    } else if (!reader.skip('+')) {
        return std::nullopt;
    }
    auto hour = reader.digits(2);
    if (!hour || *hour > 23) return std::nullopt;
    int minute = 0;
    int second = 0;
    if (reader.skip(':')) {
        auto read_minute = reader.digits(2);
        if (!read_minute) return std::nullopt;
        minute = *read_minute;
        if (reader.skip(':')) {
            auto read_second = reader.digits(2);
            if (!read_second) return std::nullopt;
            second = *read_second;
        }
    } else if (!reader.at_end()) {
        // Without a colon only minutes can follow: "+0530" is read whole, while "+053015" leaves
        // "15" over, which read_iso_date_time then refuses.
        auto read_minute = reader.digits(2);
        if (!read_minute) return std::nullopt;
        minute = *read_minute;
    }
    if (minute > 59 || second > 59) return std::nullopt;
    // The sign covers the whole sum: "-03:30" is minus 210 minutes, not minus three hours plus
    // thirty minutes.
    return sign * (hours{*hour} + minutes{minute} + seconds{second});
}

// An empty or unreadable first value falls through to the second, so the result is empty only when
// neither can be read.
std::optional<TopicDateTime> read_first_readable(std::string_view first, std::string_view second) {
    for (std::string_view value : {first, second}) {
        if (value.empty()) continue;
        if (auto date_time = read_iso_date_time(value)) return date_time;
    }
    return std::nullopt;
}

}  // namespace

std::optional<TopicDateTime> read_iso_date_time(std::string_view text) {
    std::string value;
    value.reserve(text.size() + 8);
    for (char c : text) {
        // Spelled out as a zero offset, so that read_offset needs no case of its own for it; the
        // reserve above leaves room for the longer form.
        if (c == 'Z') {
            value += "+00:00";
        } else {
            value += c;
        }
    }
    Reader reader(value);
    auto date = read_date(reader);
    if (!date) return std::nullopt;
    TopicDateTime date_time = *date;
    if (reader.at_end()) return date_time;

    // The separator is not checked, so "T" and a blank both serve.
    if (!reader.skip_one_character()) return std::nullopt;
    auto time = read_time_of_day(reader);
    if (!time) return std::nullopt;
    date_time += *time;
    // Only peeks, because read_offset has to consume the sign itself. With neither sign the time
    // stays as read, which is UTC.
    if (reader.next_is('+') || reader.next_is('-')) {
        auto offset = read_offset(reader);
        if (!offset) return std::nullopt;
        // Subtracted, since a positive offset means local time runs ahead of UTC: 14:30+02:00
        // becomes 12:30.
        date_time -= *offset;
    }
    // Leftover text makes the whole stamp unreadable rather than being ignored.
    if (!reader.at_end()) return std::nullopt;
    return date_time;
}

// The publication time counts first and the fetch time stands in for it. A record with neither
// readable gets EARLIEST_DATE_TIME, so callers can compare without an empty case.
TopicDateTime _topic_datetime(const ArticleRecord& record) {
    return read_first_readable(record.published, record.fetched_at).value_or(EARLIEST_DATE_TIME);
}

// Same fallback order as for a record, so topics and records compare on one scale.
TopicDateTime _topic_value_datetime(const TopicGroup& topic) {
    return read_first_readable(topic.newest_published, topic.newest_seen).value_or(EARLIEST_DATE_TIME);
}

}  // namespace tessholm::detail
