// Reading Internet message date-times as feeds write them in pubDate.
#include "feed_date.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "tessholm/text/ascii.h"

namespace tessholm {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

// The short forms are enough where a comma follows: drop_day_name removes "Monday," for its comma
// alone.
constexpr std::array<std::string_view, 7> DAY_NAMES = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

// Abbreviations first, then the full names; index % 12 is the month - 1.
constexpr std::array<std::string_view, 24> MONTH_NAMES = {
    "jan", "feb",  "mar",  "apr",    "may",       "jun",      "jul",      "aug",
    "sep", "oct",  "nov",  "dec",    "january",   "february", "march",    "april",
    "may", "june", "july", "august", "september", "october",  "november", "december"};

struct ZoneName {
    std::string_view name;  // upper case
    int hhmm;               // offset written as a number, like -0500
};

// Offsets are written without a leading zero, because C++ would read 0500 as an octal number.
constexpr std::array<ZoneName, 14> ZONE_NAMES = {{
    {"UT", 0},
    {"UTC", 0},
    {"GMT", 0},
    {"Z", 0},
    {"EST", -500},
    {"EDT", -400},
    {"CST", -600},
    {"CDT", -500},
    {"MST", -700},
    {"MDT", -600},
    {"PST", -800},
    {"PDT", -700},
    {"AST", -400},
    {"ADT", -300},
}};

// Numbers in dates are short; anything longer is out of every range anyway.
constexpr std::int64_t NUMBER_CAP = 1'000'000'000;

// Only the month is sure to be in range when read_fields returns, as it comes from month_number.
// The others may be as large as NUMBER_CAP until is_real_time has checked them.
struct DateFields {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    std::optional<std::int64_t> zone_offset_seconds;  // none: local time
};

bool is_day_name(std::string_view word) {
    return std::any_of(DAY_NAMES.begin(), DAY_NAMES.end(),
                       [&](std::string_view name) { return equals_ignoring_ascii_case(word, name); });
}

std::optional<std::int64_t> month_number(std::string_view word) {
    for (std::size_t i = 0; i < MONTH_NAMES.size(); ++i) {
        // "August" stands at index 19, and 19 % 12 + 1 = 8. "may" is in both halves of the table,
        // and either place gives 5.
        if (equals_ignoring_ascii_case(word, MONTH_NAMES[i])) return static_cast<std::int64_t>(i % 12 + 1);
    }
    return std::nullopt;
}

// ASCII digits only; values beyond NUMBER_CAP are capped there.
std::optional<std::int64_t> unsigned_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (!is_ascii_digit(c)) return std::nullopt;
        // Capping after each digit keeps the next step below about 10^10, so digits of any length
        // cannot overflow.
        value = std::min(value * 10 + (c - '0'), NUMBER_CAP);
    }
    return value;
}

// Takes off one sign at most; what remains must be digits, so "+0100" gives 100 and "+-5" nothing.
std::optional<std::int64_t> signed_number(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    const auto value = unsigned_number(text);
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
}

// The pieces are views into the text, which must outlive them. With keep_empty false a run of
// blanks separates like a single one; with it true empty pieces stay, so callers can count the
// fields.
std::vector<std::string_view> split(std::string_view text, char separator, bool keep_empty) {
    std::vector<std::string_view> pieces;
    while (true) {
        const std::size_t at = text.find(separator);
        const std::string_view piece = text.substr(0, at);
        if (keep_empty || !piece.empty()) pieces.push_back(piece);
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

void drop_trailing_comma(std::string_view& word) {
    if (!word.empty() && word.back() == ',') word.remove_suffix(1);
}

// The zone as seconds east of UTC; none means local time. "-0000" says
// explicitly that the local time is not known to relate to UTC, so it is
// read as local time as well.
std::optional<std::int64_t> zone_offset(std::string_view zone) {
    std::optional<std::int64_t> hhmm;
    for (const ZoneName& known : ZONE_NAMES) {
        if (equals_ignoring_ascii_case(zone, known.name)) hhmm = known.hhmm;
    }
    if (!hhmm) {
        hhmm = signed_number(zone);
        // The sign has to be looked at in the text, since the number 0 has lost it. "+0000" passes
        // on as UTC. front() has a character to read here, because an empty zone gives no number.
        if (!hhmm || (*hhmm == 0 && zone.front() == '-')) return std::nullopt;
    }
    const std::int64_t magnitude = *hhmm < 0 ? -*hhmm : *hhmm;
    // The last two digits are minutes: "-0530" has magnitude 530, so 5 * 3600 + 30 * 60 = 19800,
    // returned as -19800.
    const std::int64_t offset = (magnitude / 100) * 3600 + (magnitude % 100) * 60;
    return *hhmm < 0 ? -offset : offset;
}

// Drops the day name, also when the comma behind it has no blank after it ("Mon,06").
void drop_day_name(std::vector<std::string_view>& words) {
    // Needs at least one word, which read_fields makes sure of. It may leave none, when the text
    // is only "Mon,".
    if (words[0].ends_with(',') || is_day_name(words[0])) {
        words.erase(words.begin());
    } else if (const std::size_t comma = words[0].rfind(','); comma != std::string_view::npos) {
        words[0].remove_prefix(comma + 1);
    }
}

// Splits the obsolete form "06-Jan-25 10:00:00 GMT" into its words, and a
// zone glued to the time ("08:30:00+0100") from it; without a zone the date
// gets an empty one.
void split_glued_words(std::vector<std::string_view>& words) {
    // The word counts tell the forms apart, so the day name must be gone before this runs. Three
    // words become five here, and then the step for four is passed over.
    if (words.size() == 3) {
        const auto parts = split(words[0], '-', true);
        if (parts.size() == 3) {
            words = {parts[0], parts[1], parts[2], words[1], words[2]};
        }
    }
    if (words.size() == 4) {
        const std::string_view time = words[3];
        std::size_t sign = time.find('+');
        if (sign == std::string_view::npos) sign = time.find('-');
        // A sign at the very start has no time before it, so such a word is left whole.
        if (sign != std::string_view::npos && sign > 0) {
            words[3] = time.substr(0, sign);
            words.push_back(time.substr(sign));
        } else {
            // The empty zone keeps the count at five, which read_fields demands, and later means
            // local time.
            words.push_back({});
        }
    }
}

// Hour, minute and second of "09:30:00", "09:30" or "09.30.00".
std::optional<std::array<std::int64_t, 3>> clock_fields(std::string_view time) {
    std::vector<std::string_view> clock = split(time, ':', true);
    // Full stops count as separators only when there is no colon.
    if (clock.size() == 1 && time.find('.') != std::string_view::npos) clock = split(time, '.', true);
    if (clock.size() == 2) clock.push_back("0");
    if (clock.size() != 3) return std::nullopt;
    const auto hour = unsigned_number(clock[0]);
    const auto minute = unsigned_number(clock[1]);
    const auto second = unsigned_number(clock[2]);
    if (!hour || !minute || !second) return std::nullopt;
    return std::array<std::int64_t, 3>{*hour, *minute, *second};
}

// Splits the words of a date into its fields, or nothing when they do not fit.
std::optional<DateFields> read_fields(std::vector<std::string_view> words) {
    if (words.empty()) return std::nullopt;
    drop_day_name(words);
    split_glued_words(words);
    // Words after the fifth are ignored, such as a "(CET)" behind the offset. A date without a
    // time has too few words and is refused.
    if (words.size() < 5) return std::nullopt;

    std::string_view day = words[0], month = words[1], year = words[2], time = words[3], zone = words[4];
    if (day.empty() || month.empty() || year.empty()) return std::nullopt;
    auto month_value = month_number(month);
    if (!month_value) {  // the month before the day
        // In "Jan 06, 2025 09:30:00 GMT" the first word is no month until the two are swapped; the
        // comma then goes from the day.
        std::swap(day, month);
        month_value = month_number(month);
        if (!month_value) return std::nullopt;
    }
    drop_trailing_comma(day);
    if (const std::size_t colon = year.find(':'); colon != std::string_view::npos && colon > 0) {
        std::swap(year, time);  // the year after the time
    }
    drop_trailing_comma(year);
    // Checked again because the word may have been just a comma, and front() below needs a
    // character.
    if (year.empty()) return std::nullopt;
    // Takes up the swap above: "06 Jan 10:00:00 GMT 2025" first gets "GMT" as year and "10:00:00"
    // as time, then this line trades "GMT" for "2025" from the zone's place.
    if (!is_ascii_digit(year.front())) std::swap(year, zone);
    drop_trailing_comma(time);

    const auto clock = clock_fields(time);
    const auto year_value = unsigned_number(year);
    const auto day_value = unsigned_number(day);
    if (!clock || !year_value || !day_value) return std::nullopt;
    DateFields fields;
    fields.year = *year_value;
    // 69 to 99 become 1969 to 1999, and 0 to 68 become 2000 to 2068. The value decides, not the
    // number of digits.
    if (fields.year < 100) fields.year += fields.year > 68 ? 1900 : 2000;
    fields.month = *month_value;
    fields.day = *day_value;
    fields.hour = (*clock)[0];
    fields.minute = (*clock)[1];
    fields.second = (*clock)[2];
    if (!zone.empty()) fields.zone_offset_seconds = zone_offset(zone);
    return fields;
}

// Has to pass before as_if_utc or from_local_time is called: the ranges are tested first so that
// the casts to the narrow calendar types keep their values. ok() then rejects days such as 30
// February. Hours, minutes and seconds need no lower bound, as unsigned_number yields no negative.
bool is_real_time(const DateFields& fields) {
    if (fields.year < 1 || fields.year > 9999 || fields.day < 1 || fields.day > 31) return false;
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(fields.year)),
                                           std::chrono::month(static_cast<unsigned>(fields.month)),
                                           std::chrono::day(static_cast<unsigned>(fields.day))};
    return date.ok() && fields.hour <= 23 && fields.minute <= 59 && fields.second <= 59;
}

// Reads the clock as though it were UTC; the caller still has to subtract the zone's offset.
sys_seconds as_if_utc(const DateFields& fields) {
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(fields.year)),
                                           std::chrono::month(static_cast<unsigned>(fields.month)),
                                           std::chrono::day(static_cast<unsigned>(fields.day))};
    return sys_days(date) + hours(fields.hour) + minutes(fields.minute) + seconds(fields.second);
}

// The fields as the machine's local time, with its daylight-saving rules.
std::optional<sys_seconds> from_local_time(const DateFields& fields) {
    std::tm local{};
    local.tm_year = static_cast<int>(fields.year - 1900);
    local.tm_mon = static_cast<int>(fields.month - 1);
    local.tm_mday = static_cast<int>(fields.day);
    local.tm_hour = static_cast<int>(fields.hour);
    local.tm_min = static_cast<int>(fields.minute);
    local.tm_sec = static_cast<int>(fields.second);
    local.tm_isdst = -1;  // let the rules decide
    local.tm_wday = -1;   // mktime sets it on success; -1 from mktime alone is a valid time
    const std::time_t moment = std::mktime(&local);
    // Success sets the weekday to 0 to 6, so an untouched -1 means that the time could not be
    // represented.
    if (local.tm_wday == -1) return std::nullopt;
    return sys_seconds(seconds(moment));
}

std::optional<std::string> format_utc(sys_seconds moment) {
    // floor, not truncation, puts moments before 1970 on the right day: one second before the
    // epoch is 1969-12-31 23:59:59.
    const sys_days date_part = std::chrono::floor<days>(moment);
    const std::chrono::year_month_day date(date_part);
    const std::chrono::hh_mm_ss clock(moment - date_part);
    const int year = static_cast<int>(date.year());
    // The year was in range as written, but the shift to UTC can push it out: 31 Dec 9999 23:30:00
    // -0100 falls into the year 10000.
    if (year < 1 || year > 9999) return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d+00:00", year, static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    return std::string(text);
}

}  // namespace

// Splits at blanks only, so other white space must have been cleaned away before. The words become
// fields, the fields are checked, and a missing offset sends them through the machine's local time
// instead of the arithmetic below.
std::optional<std::string> internet_date_to_utc(std::string_view text) {
    const auto fields = read_fields(split(text, ' ', false));
    if (!fields || !is_real_time(*fields)) return std::nullopt;
    if (!fields->zone_offset_seconds) {
        const auto moment = from_local_time(*fields);
        if (!moment) return std::nullopt;
        return format_utc(*moment);
    }
    constexpr std::int64_t DAY_SECONDS = 24 * 3600;
    const std::int64_t offset = *fields->zone_offset_seconds;
    // "+2359" is 86340 seconds and passes, "+2400" is 86400 and is refused.
    if (offset <= -DAY_SECONDS || offset >= DAY_SECONDS) return std::nullopt;
    // Zones east of UTC are ahead of it, hence the minus: 09:30:00 +0100 becomes 08:30:00.
    return format_utc(as_if_utc(*fields) - seconds(offset));
}

}  // namespace tessholm
