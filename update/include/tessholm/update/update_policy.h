// The update policy: whether a newer version of the program is known, since
// which day, and whether the period for installing it has run out. Pure logic
// over the configuration map and a date; it reads no file and makes no request.
#pragma once

#include "tessholm/json/json.h"
#include "tessholm/update/app_version.h"

#include <chrono>
#include <compare>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

// A local calendar date, written YYYY-MM-DD.
using Date = std::chrono::year_month_day;

// The computer's local calendar date now.
Date today_local();

// "YYYY-MM-DD".
std::string format_date(Date date);

// Reads exactly "YYYY-MM-DD" with a valid calendar date in the years 0001 to
// 9999. A date whose deadline (UPDATE_RULE_DAYS later) would fall beyond
// 9999-12-31 cannot be written back and counts as invalid.
std::optional<Date> parse_date(std::string_view text);

// The verdict of the update policy. first_seen, deadline and days_remaining
// are either all present or all absent.
struct UpdateState {
    std::string available_version;      // newer version known; empty when none
    std::optional<Date> first_seen;     // day the newer version was first seen online
    std::optional<Date> deadline;       // first day on which the update is required
    std::optional<int> days_remaining;  // days from today to the deadline, never below 0
    bool required = false;              // today is on or after the deadline
    bool checked_online = false;        // set by the online check when it read the version file
    std::string check_error;            // set by the online check when it failed
    std::string download_url = std::string(PRODUCT_URL);

    friend bool operator==(const UpdateState&, const UpdateState&) = default;
};

// One number of a version key: a non-negative whole number of any size,
// held as its decimal digits without leading zeros ("0" for zero).
class VersionNumber {
public:
    // Takes a run of ASCII digits; leading zeros are dropped, no digits give 0.
    explicit VersionNumber(std::string_view digits = {});

    const std::string& digits() const { return digits_; }

    friend bool operator==(const VersionNumber&, const VersionNumber&) = default;
    friend std::strong_ordering operator<=>(const VersionNumber& a, const VersionNumber& b);

private:
    std::string digits_;
};

// Keys compare number by number; a key that is a prefix of another is smaller.
using VersionKey = std::vector<VersionNumber>;

// The comparison key of a version text; always at least one number.
VersionKey version_key(std::string_view version);

// True when version a is newer than version b.
bool is_newer(std::string_view a, std::string_view b);

// A configuration or version-file value read as text: missing, null, false,
// 0, 0.0, "", [] and {} give ""; a string is taken unchanged; an integer gives
// its decimal digits (also beyond 64 bits); a float gives its shortest decimal
// form that reads back exactly, always with a point or an exponent ("2.5",
// "3.0", "1e+16", "nan", "inf"); true gives "true"; a non-empty array or
// object gives its compact JSON text.
std::string json_value_text(const Json& value);

// The member `key` of `settings` read as text; "" when settings is no object.
std::string setting_text(const Json& settings, std::string_view key);

// The state that the stored update keys give today. Changes nothing.
UpdateState known_update_state(const Json& settings, std::string_view current_version, std::optional<Date> today = {});

// The version file has no usable version number.
class ManifestError : public std::runtime_error {
public:
    ManifestError();
};

// Takes in the published version file: updates the update keys of `settings`
// in place and returns the resulting state. Throws ManifestError, leaving
// `settings` unchanged, when the file names no version.
UpdateState apply_manifest(Json& settings, const Json& payload, std::string_view current_version,
                           std::optional<Date> today = {});

}  // namespace tessholm
