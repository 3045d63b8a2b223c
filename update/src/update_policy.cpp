/*
 * Compares version texts, converts dates and derives the update state from JSON settings. Apart
 * from reading the local clock when no date is passed, it works only on the values its callers
 * hand in and saves nothing itself. apply_manifest checks the online version data, writes target
 * version, first-sighting date and download address into the settings, then lets
 * known_update_state read them back and work out the deadline. known_update_state can therefore
 * also run alone on stored settings and gives the same answer for the same day.
 */
#include "tessholm/update/update_policy.h"
#include "tessholm/store/config.h"
#include "tessholm/text/local_time.h"

#include "tessholm/text/ascii.h"
#include "tessholm/text/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tessholm {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr std::string_view MISSING_VERSION_MESSAGE = "Die Online-Versionsdatei enthält keine Versionsnummer.";

// The latest date that can still be written with a four-digit year.
constexpr Date LAST_WRITABLE_DATE{std::chrono::year{9999}, std::chrono::December, std::chrono::day{31}};

// Does not check its input: parse_date tests the characters first and passes at most four digits,
// so the int cannot overflow.
int digits_value(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

std::string trimmed(std::string_view text) { return std::string(trim_white_space(text)); }

std::string url_or_product_url(std::string url) { return url.empty() ? std::string(PRODUCT_URL) : url; }

// The shortest decimal form that reads back as the same double, as the JSON
// writer writes it: fixed notation for decimal exponents from -4 to 15, always
// with a digit after the point ("3.0", "0.0001"), otherwise d.ddde+XX ("1e-05",
// "1e+16"). Only NaN and the infinities are spelt differently.
std::string float_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string text;
    append_json_double(text, value);
    return text;
}

}  // namespace

Date today_local() {
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 mean January 2025.
    const std::tm local = local_time_now();
    return Date{std::chrono::year{local.tm_year + 1900}, std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::string format_date(Date date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// Accepts only the zero-padded form that format_date writes; "2025-3-1" fails on its length.
std::optional<Date> parse_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!is_ascii_digit(text[i])) return std::nullopt;

    const Date date{std::chrono::year{digits_value(text.substr(0, 4))},
                    std::chrono::month{static_cast<unsigned>(digits_value(text.substr(5, 2)))},
                    std::chrono::day{static_cast<unsigned>(digits_value(text.substr(8, 2)))}};
    // ok() rejects days such as 2025-02-30 and has to come before the conversion to sys_days,
    // which has no specified result for an invalid date.
    if (!date.ok() || date.year() < std::chrono::year{1}) return std::nullopt;
    // Keeps the deadline that known_update_state later adds to this date within four-digit years.
    if (sys_days(date) + days{UPDATE_RULE_DAYS} > sys_days(LAST_WRITABLE_DATE)) return std::nullopt;
    return date;
}

// Kept as text, so a number of any length fits. "007" becomes "7"; "000" and an empty part both
// become "0".
VersionNumber::VersionNumber(std::string_view digits) {
    const std::size_t first_significant = digits.find_first_not_of('0');
    digits_ = first_significant == std::string_view::npos ? "0" : std::string(digits.substr(first_significant));
}

std::strong_ordering operator<=>(const VersionNumber& a, const VersionNumber& b) {
    // Without leading zeros, more digits mean a larger number.
    if (const auto by_length = a.digits_.size() <=> b.digits_.size(); by_length != 0) return by_length;
    // At equal length, text order is numeric order.
    return a.digits_.compare(b.digits_) <=> 0;
}

// Characters other than digits and dots are dropped, and the digits around them join: "v1.2-3"
// gives 1 and 23. Trailing zero parts go, so "1.2.0" equals "1.2", but one part always remains, so
// an empty text counts as version 0.
VersionKey version_key(std::string_view version) {
    const std::string_view value = trim_white_space(version);
    VersionKey key;
    std::string part_digits;
    for (std::size_t i = 0;; ++i) {
        // The index runs one past the last character so that the final part, which no dot closes,
        // is stored too.
        if (i == value.size() || value[i] == '.') {
            key.emplace_back(part_digits);
            part_digits.clear();
            if (i == value.size()) break;
        } else if (is_ascii_digit(value[i])) {
            part_digits += value[i];
        }
    }
    while (key.size() > 1 && key.back() == VersionNumber{}) key.pop_back();
    return key;
}

bool is_newer(std::string_view a, std::string_view b) { return version_key(a) > version_key(b); }

// true reads as "true", the JSON spelling, since every other non-string
// value that is not empty reads as its JSON text as well.
std::string json_value_text(const Json& value) {
    // Has to come before the switch, which has no case of its own for big integers.
    if (is_big_integer(value)) return big_integer_text(value);
    switch (value.type()) {
        case Json::value_t::string: return value.get_ref<const std::string&>();
        // false, zero, null and empty containers all give an empty text, which callers treat like
        // a missing setting.
        case Json::value_t::boolean: return value.get<bool>() ? "true" : "";
        case Json::value_t::number_integer:
            return value.get<std::int64_t>() == 0 ? "" : std::to_string(value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return value.get<std::uint64_t>() == 0 ? "" : std::to_string(value.get<std::uint64_t>());
        case Json::value_t::number_float: return value.get<double>() == 0.0 ? "" : float_text(value.get<double>());
        case Json::value_t::null:
        case Json::value_t::discarded: return "";
        default:  // arrays, objects and other binary values
            return value.empty() ? "" : value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

// A missing key, or settings that are not an object, reads as empty text instead of throwing.
std::string setting_text(const Json& settings, std::string_view key) {
    if (!settings.is_object()) return "";
    const auto member = settings.find(key);
    return member == settings.end() ? "" : json_value_text(*member);
}

UpdateState known_update_state(const Json& settings, std::string_view current_version, std::optional<Date> today) {
    UpdateState state;
    state.download_url = url_or_product_url(trimmed(setting_text(settings, config::UPDATE_DOWNLOAD_URL)));

    const std::string target = trimmed(setting_text(settings, config::UPDATE_TARGET_VERSION));
    // A stored target that the running version has already reached is ignored here, though the
    // settings keep it.
    if (target.empty() || !is_newer(target, current_version)) return state;
    state.available_version = target;

    const std::optional<Date> first_seen = parse_date(setting_text(settings, config::UPDATE_FIRST_SEEN));
    // Without a readable first-sighting date the update is still reported, but no deadline is set.
    if (!first_seen) return state;

    const Date deadline{sys_days(*first_seen) + days{UPDATE_RULE_DAYS}};
    // Goes negative after the deadline: three days late gives -3, reported as 0 days remaining. On
    // the deadline day itself it is 0, and the update is already required.
    const int remaining = static_cast<int>((sys_days(deadline) - sys_days(today ? *today : today_local())).count());
    state.first_seen = first_seen;
    state.deadline = deadline;
    state.days_remaining = std::max(0, remaining);
    state.required = remaining <= 0;
    return state;
}

ManifestError::ManifestError() : std::runtime_error(std::string(MISSING_VERSION_MESSAGE)) {}

UpdateState apply_manifest(Json& settings, const Json& payload, std::string_view current_version,
                           std::optional<Date> today) {
    const std::string remote = trimmed(setting_text(payload, "version"));
    // Thrown before the first write, so a manifest without a version leaves the settings
    // untouched.
    if (remote.empty()) throw ManifestError();
    const std::string download_url = url_or_product_url(trimmed(setting_text(payload, "download_url")));

    if (!is_newer(remote, current_version)) {
        // Installed or withdrawn: any running period ends.
        settings[config::UPDATE_TARGET_VERSION] = "";
        settings[config::UPDATE_FIRST_SEEN] = "";
        settings[config::UPDATE_DOWNLOAD_URL] = download_url;
        UpdateState state;
        state.download_url = download_url;
        return state;
    }

    // The period runs from the first sighting of any newer version; a further
    // release seen during it does not restart it.
    const Date day = today ? *today : today_local();
    // Read before the target is overwritten below. With 1.0 running and 1.1 stored, a manifest
    // offering 1.2 keeps the first-sighting date; once 1.1 is running, the stored target is no
    // longer newer and 1.2 starts a new period.
    const std::string previous_target = setting_text(settings, config::UPDATE_TARGET_VERSION);
    if (setting_text(settings, config::UPDATE_FIRST_SEEN).empty() || !is_newer(previous_target, current_version))
        settings[config::UPDATE_FIRST_SEEN] = format_date(day);
    settings[config::UPDATE_TARGET_VERSION] = remote;
    settings[config::UPDATE_DOWNLOAD_URL] = download_url;
    // Passes on the same day that was used above, so a midnight in between cannot shift the count.
    return known_update_state(settings, current_version, day);
}

}  // namespace tessholm
