/*
 * Tests the rules that decide whether a program update is known and when it becomes required. The
 * lower layers come first: version texts become number keys, dates are parsed strictly, JSON
 * values are read as text. known_update_state and apply_manifest build on them, the first reading
 * the stored update keys, the second also rewriting them from a version file. The state tests pass
 * the current version and today's date as arguments, so their results do not depend on the clock.
 * Most tests are tables, and a new case is usually one more row.
 */
#include "tessholm/update/update_policy.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tessholm {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// Builds the date without checking it: date(2026, 2, 30) would give a value whose ok() is false,
// so the callers must pass real calendar days.
Date date(int y, unsigned m, unsigned d) { return Date{year{y}, month{m}, day{d}}; }

std::vector<std::string> key_digits(std::string_view version) {
    std::vector<std::string> digits;
    // The digits are compared as text, which also shows that leading zeros are gone; a comparison
    // of numbers could hide "08" against "8".
    for (const VersionNumber& number : version_key(version)) digits.push_back(number.digits());
    return digits;
}

// NEWER and NEWEST must stay above APP_VERSION and in this order. Once the program's version
// reaches 2026.09.30.1, NEWER is no longer an update and the tests that start or continue a period
// with it fail.
const std::string CURRENT = std::string(APP_VERSION);
const std::string NEWER = "2026.09.30.1";
const std::string NEWEST = "2026.12.01.1";

TEST(ProductAddresses, FollowFromTheOneProductPage) {
    EXPECT_EQ(PRODUCT_URL, "https://" + std::string(PRODUCT_HOST) + "/tessholm-software/Tidenbrief/");
    // The addresses are separate literals in the header, so this comparison is what ties them
    // together when one is changed.
    EXPECT_EQ(UPDATE_MANIFEST_URL, std::string(PRODUCT_URL) + "version.json");
#ifdef TESSHOLM_DEFAULT_PRODUCT_URL
    // A build that sets no product page of its own asks nobody: the host is a reserved name.
    EXPECT_TRUE(PRODUCT_HOST.ends_with(".invalid")) << PRODUCT_HOST;
#endif
}

// Parts are split at the points, and inside a part characters other than digits are dropped and
// the remaining digits joined: "rel3.1-rc2" gives 3 and then 12, from "1-rc2". An empty part
// counts as 0. Zeros at the end are removed until one number is left, so "1.0.0" becomes 1 and
// "0.0" stays 0.
TEST(VersionKey, KeepsTheNumbersOfEveryPart) {
    const std::string forty_digits = "1" + std::string(39, '0');
    const struct {
        std::string value;
        std::vector<std::string> key;
    } cases[] = {
        {"2026.08.22.2", {"2026", "8", "22", "2"}},
        {"2026.8.22.2.0", {"2026", "8", "22", "2"}},
        {"2026.08.22.10", {"2026", "8", "22", "10"}},
        {"", {"0"}},
        {"0.0", {"0"}},
        {"1.0.0", {"1"}},
        {" 3.1 ", {"3", "1"}},
        {"rel3.1-rc2", {"3", "12"}},
        {"1..2", {"1", "0", "2"}},
        {".5", {"0", "5"}},
        {"2026.08.22.2a", {"2026", "8", "22", "2"}},
        {"000" + forty_digits, {forty_digits}},
    };
    for (const auto& c : cases) EXPECT_EQ(key_digits(c.value), c.key) << '"' << c.value << '"';
}

TEST(VersionKey, ComparesNumbersByValueWithoutLimit) {
    // 10^39 and 10^39 - 1 differ by one and do not fit into 64 bits. Compared as plain text, the
    // row of nines would win because "9" sorts after "1", so the count of digits has to decide
    // first.
    const std::string forty_digits = "1" + std::string(39, '0');
    const std::string thirty_nine_nines(39, '9');
    const struct {
        std::string a;
        std::string b;
        bool newer;
    } cases[] = {
        {"2026.08.22.10", "2026.08.22.2", true},
        {"2026.8.22.2.0", "2026.08.22.2", false},
        {"2026.08.22.2", "2026.8.22.2.0", false},
        {"1.2.1", "1.2", true},
        {"1.2", "1.2.1", false},
        {"1.10", "1.9", true},
        {forty_digits, thirty_nine_nines, true},
        {thirty_nine_nines, forty_digits, false},
        {"1." + forty_digits, "1." + thirty_nine_nines, true},
        {"0000000000000000000000000000000000000000002", "3", false},
        {"", "0", false},
    };
    // Several pairs stand in both orders. For two spellings of the same version, such as
    // 2026.8.22.2.0 and 2026.08.22.2, is_newer must be false both ways.
    for (const auto& c : cases) EXPECT_EQ(is_newer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

// The last accepted date follows from the 90-day period: from 9999-10-02 it is 29 days to the end
// of October, 30 through November and 31 through December, which lands on 9999-12-31. One day
// later the deadline would need a fifth year digit.
TEST(Dates, ReadOnlyValidYearMonthDayText) {
    const struct {
        std::string text;
        std::optional<Date> date;
    } cases[] = {
        {"2026-09-01", date(2026, 9, 1)},
        {"2024-02-29", date(2024, 2, 29)},
        {"9999-10-02", date(9999, 10, 2)},  // deadline 9999-12-31
        {"9999-10-03", std::nullopt},       // deadline beyond the four-digit years
        {"2026-02-29", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"2026-9-01", std::nullopt},
        {" 2026-09-01", std::nullopt},
        {"2026-09-01T00:00:00", std::nullopt},
        {"2026/09/01", std::nullopt},
        {"+026-09-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_date(c.text), c.date) << '"' << c.text << '"';
    // Years below 1000 are padded to four digits; without the zero, parse_date could not read the
    // text back.
    EXPECT_EQ(format_date(date(987, 3, 4)), "0987-03-04");
    EXPECT_TRUE(parse_date(format_date(today_local())));
}

// Empty and zero values, null and false give "", so callers need one test for "not set". Floats
// keep a point or an exponent, which tells 3.0 from the integer 3. The rows around 0.0001 and 1e16
// pin where the notation changes to an exponent.
TEST(ValueText, ReadsEveryJsonValueAsText) {
    const struct {
        Json value;
        std::string text;
    } cases[] = {
        {Json(nullptr), ""},
        {Json(false), ""},
        {Json(0), ""},
        {Json(0.0), ""},
        {Json(-0.0), ""},
        {Json(""), ""},
        {Json::array(), ""},
        {Json::object(), ""},
        {Json(" 2026.1 "), " 2026.1 "},
        {Json(true), "true"},
        {Json(2027), "2027"},
        {Json(-7), "-7"},
        {Json(18446744073709551615u), "18446744073709551615"},
        {make_big_integer("123456789012345678901234567890"), "123456789012345678901234567890"},
        {Json(2.5), "2.5"},
        {Json(3.0), "3.0"},
        {Json(-0.1), "-0.1"},
        {Json(0.0001), "0.0001"},
        {Json(0.00001), "1e-05"},
        {Json(1e15), "1000000000000000.0"},
        {Json(1e16), "1e+16"},
        {Json(1.5e300), "1.5e+300"},
        {Json(std::numeric_limits<double>::infinity()), "inf"},
        {Json::array({1, "ä"}), "[1,\"ä\"]"},
        {Json::object({{"a", nullptr}}), "{\"a\":null}"},
    };
    for (const auto& c : cases) EXPECT_EQ(json_value_text(c.value), c.text) << c.value.dump();

    // A version stored as a number is still usable, while a missing key and settings that are no
    // object read as "" instead of raising an error.
    const Json settings = {{"update_target_version", 2027}};
    EXPECT_EQ(setting_text(settings, "update_target_version"), "2027");
    EXPECT_EQ(setting_text(settings, "update_first_seen"), "");
    EXPECT_EQ(setting_text(Json::array({1}), "update_first_seen"), "");
}

// A newer version first seen on 2026-09-01: the deadline is 2026-11-30.
TEST(KnownUpdateState, CountsTheDaysToTheDeadline) {
    // From 2026-09-01, 29 days reach the end of September, 31 more the end of October and 30 more
    // 2026-11-30, 90 in all. The deadline day itself already counts as required. Later days stay
    // at 0 instead of going negative, but a clock set back may show more than 90, here 182.
    const Json settings = {{"update_target_version", NEWER}, {"update_first_seen", "2026-09-01"}};
    const struct {
        Date today;
        int days_remaining;
        bool required;
    } cases[] = {
        {date(2026, 9, 1), 90, false}, {date(2026, 11, 29), 1, false}, {date(2026, 11, 30), 0, true},
        {date(2026, 12, 10), 0, true}, {date(2026, 6, 1), 182, false},  // clock set back before the first sighting
    };
    for (const auto& c : cases) {
        const UpdateState state = known_update_state(settings, CURRENT, c.today);
        SCOPED_TRACE(format_date(c.today));
        EXPECT_EQ(state.available_version, NEWER);
        EXPECT_EQ(state.first_seen, date(2026, 9, 1));
        EXPECT_EQ(state.deadline, date(2026, 11, 30));
        EXPECT_EQ(state.days_remaining, c.days_remaining);
        EXPECT_EQ(state.required, c.required);
    }
}

TEST(KnownUpdateState, GivesNoPeriodWithoutANewerTargetOrAReadableDate) {
    // Today lies well after 2026-04-01, the deadline that a first sighting on 2026-01-01 would
    // give. A row whose date or target were wrongly accepted would therefore show up as a required
    // update.
    const Date today = date(2027, 6, 1);
    UpdateState up_to_date;
    UpdateState without_period;
    // A newer target without a readable date is still reported as available, but with no deadline
    // and never required. The target is trimmed before use, the date is not: " 2026-01-01" starts
    // no period.
    without_period.available_version = NEWER;
    const struct {
        Json settings;
        UpdateState state;
    } cases[] = {
        {Json::object(), up_to_date},
        {{{"update_target_version", CURRENT}, {"update_first_seen", "2026-01-01"}}, up_to_date},
        {{{"update_target_version", "2026.8.22.2.0"}, {"update_first_seen", "2026-01-01"}}, up_to_date},
        {{{"update_target_version", "2025.1"}, {"update_first_seen", "2026-01-01"}}, up_to_date},
        {{{"update_target_version", "   "}, {"update_first_seen", "2026-01-01"}}, up_to_date},
        {{{"update_target_version", " " + NEWER + " "}}, without_period},
        {{{"update_target_version", NEWER}, {"update_first_seen", "neulich"}}, without_period},
        {{{"update_target_version", NEWER}, {"update_first_seen", "   "}}, without_period},
        {{{"update_target_version", NEWER}, {"update_first_seen", " 2026-01-01"}}, without_period},
        {{{"update_target_version", NEWER}, {"update_first_seen", "2026-02-30"}}, without_period},
        {{{"update_target_version", NEWER}, {"update_first_seen", "9999-12-01"}}, without_period},
    };
    // Whole states are compared, so fields a row does not mention, such as download_url and
    // check_error, must keep their defaults.
    for (const auto& c : cases) EXPECT_EQ(known_update_state(c.settings, CURRENT, today), c.state) << c.settings.dump();
}

TEST(KnownUpdateState, FallsBackToTheProductPageForABlankDownloadAddress) {
    const struct {
        Json download_url;
        std::string expected;
    } cases[] = {
        {"  ", std::string(PRODUCT_URL)},
        {nullptr, std::string(PRODUCT_URL)},
        {" https://example.org/neu ", "https://example.org/neu"},
    };
    for (const auto& c : cases) {
        // No target version is stored here, which shows that the download address is worked out
        // even when no update is known. Surrounding spaces are removed.
        const Json settings = {{"update_download_url", c.download_url}};
        EXPECT_EQ(known_update_state(settings, CURRENT, date(2026, 9, 1)).download_url, c.expected);
    }
}

TEST(ApplyManifest, RejectsAFileWithoutVersionAndChangesNothing) {
    const Json settings = {{"feed_urls", {"https://example.org/feed"}},
                           {"update_target_version", NEWER},
                           {"update_first_seen", "2026-09-01"},
                           {"update_download_url", "https://example.org/alt"}};
    // These versions read as empty text: the number 0 and null count as missing, just like white
    // space. The last payload carries a usable address, which must not be taken in when the
    // version is missing.
    const Json payloads[] = {
        Json::object(),         {{"version", " \t\n "}}, {{"version", ""}},
        {{"version", nullptr}}, {{"version", 0}},        {{"download_url", "https://example.org/neu"}},
    };
    for (const Json& payload : payloads) {
        // Each payload gets a fresh copy, so a change made by one cannot hide in the comparison
        // for the next.
        Json changed = settings;
        try {
            apply_manifest(changed, payload, CURRENT, date(2026, 10, 1));
            ADD_FAILURE() << "no error for " << payload.dump();
        } catch (const ManifestError& error) {
            // what() returns a C string, so EXPECT_STREQ compares the characters where EXPECT_EQ
            // would compare pointers.
            EXPECT_STREQ(error.what(), "Die Online-Versionsdatei enthält keine Versionsnummer.");
        }
        EXPECT_EQ(changed, settings) << payload.dump();
    }
}

TEST(ApplyManifest, StartsThePeriodOnTheFirstSighting) {
    Json settings = {{"feed_urls", {"https://example.org/feed"}}};
    const UpdateState state =
        apply_manifest(settings, {{"version", " " + NEWER + " "}, {"download_url", " "}}, CURRENT, date(2026, 9, 1));

    const Json expected = {{"feed_urls", {"https://example.org/feed"}},
                           {"update_first_seen", "2026-09-01"},
                           {"update_target_version", NEWER},
                           {"update_download_url", std::string(PRODUCT_URL)}};
    // The whole object is compared: the version is stored trimmed, the blank address is replaced
    // by the product page, and feed_urls, which is no update key, is left alone.
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(state.available_version, NEWER);
    EXPECT_EQ(state.first_seen, date(2026, 9, 1));
    EXPECT_EQ(state.deadline, date(2026, 11, 30));
    EXPECT_EQ(state.days_remaining, 90);
    EXPECT_FALSE(state.required);
    EXPECT_EQ(state.download_url, PRODUCT_URL);
}

// The period belongs to the user's being behind, not to one release. With 2026-09-01 stored and
// today 2026-12-10, the deadline of 2026-11-30 has passed, so the update is required even if
// NEWEST has only just appeared. Otherwise frequent releases would push the deadline back again
// and again.
TEST(ApplyManifest, KeepsTheFirstSightingWhileTheStoredTargetIsNewer) {
    const struct {
        std::string stored_first_seen;
        std::string published;
    } cases[] = {
        {"2026-09-01", NEWER}, {"2026-09-01", NEWEST},  // a further release does not restart the period
        {"neulich", NEWER},                             // an unreadable value stays: no period starts
        {"neulich", NEWEST},   {"   ", NEWEST},
    };
    for (const auto& c : cases) {
        Json settings = {{"update_target_version", NEWER}, {"update_first_seen", c.stored_first_seen}};
        const UpdateState state = apply_manifest(settings, {{"version", c.published}}, CURRENT, date(2026, 12, 10));
        SCOPED_TRACE(c.stored_first_seen + " / " + c.published);
        EXPECT_EQ(settings["update_first_seen"], c.stored_first_seen);
        EXPECT_EQ(settings["update_target_version"], c.published);
        EXPECT_EQ(state.available_version, c.published);
        // Only the row's date decides: a readable one gives an overdue update, an unreadable one
        // gives no deadline and so no requirement.
        EXPECT_EQ(state.required, parse_date(c.stored_first_seen).has_value());
    }
}

TEST(ApplyManifest, RestartsThePeriodWhenTheStoredTargetIsNoLongerNewer) {
    // The user installed the old target; the next newer release starts afresh.
    Json settings = {{"update_target_version", CURRENT}, {"update_first_seen", "2025-01-01"}};
    // Keeping 2025-01-01 would put the deadline at 2025-04-01 and demand the new release on the
    // day it is first seen. Instead the date becomes today and the full 90 days begin.
    const UpdateState state = apply_manifest(settings, {{"version", NEWEST}}, CURRENT, date(2026, 12, 10));
    EXPECT_EQ(settings["update_first_seen"], "2026-12-10");
    EXPECT_EQ(state.days_remaining, 90);
    EXPECT_FALSE(state.required);
}

TEST(ApplyManifest, EndsThePeriodWhenThePublishedVersionIsNotNewer) {
    // The published version may equal the current one, be the same in another spelling, or be
    // older. The number 2026 reads as a key of one number, a prefix of 2026.8.22.2 and therefore
    // smaller.
    for (const Json& published : {Json(CURRENT), Json("2026.8.22.2.0"), Json("2025.12.1"), Json(2026)}) {
        Json settings = {{"update_target_version", NEWER},
                         {"update_first_seen", "2026-09-01"},
                         {"update_download_url", "https://example.org/alt"}};
        const UpdateState state =
            apply_manifest(settings, {{"version", published}, {"download_url", "https://example.org/neu"}}, CURRENT,
                           date(2026, 12, 10));
        // The target and the date are emptied, not removed, while the new download address is
        // still taken over.
        const Json expected = {{"update_target_version", ""},
                               {"update_first_seen", ""},
                               {"update_download_url", "https://example.org/neu"}};
        EXPECT_EQ(settings, expected) << published.dump();
        UpdateState up_to_date;
        up_to_date.download_url = "https://example.org/neu";
        // checked_online is false in the expected state, so apply_manifest leaves setting it to
        // its caller.
        EXPECT_EQ(state, up_to_date) << published.dump();
    }
}

}  // namespace
}  // namespace tessholm
