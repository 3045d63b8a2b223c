// Whether an address is an http(s) address, judged for each use on the same
// addresses (the table is shared with the window's tests).
#include "address_verdict_cases.h"
#include "tessholm/net/web_address.h"
#include "tessholm/net/web_fetcher.h"
#include "tessholm/text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tessholm::test {
namespace {

TEST(AddressUse, each_use_keeps_its_verdicts) {
    for (const AddressVerdictCase& c : ADDRESS_VERDICT_CASES) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(judge_address(c.address, AddressUse::report_link), c.report_link);
        EXPECT_EQ(judge_address(c.address, AddressUse::redirect_target), c.redirect_target);
        EXPECT_EQ(judge_address(c.address, AddressUse::fetch), c.fetch);
        EXPECT_EQ(judge_address(trim_white_space(c.address), AddressUse::window), c.feed_field);
        EXPECT_EQ(judge_address(c.address, AddressUse::window) == AddressVerdict::web_address, c.opened);
    }
}

// The fetcher refuses what is no address for it before any request.
TEST(AddressUse, the_fetcher_names_why_it_refuses_an_address) {
    for (const AddressVerdictCase& c : ADDRESS_VERDICT_CASES) {
        if (c.fetch == AddressVerdict::web_address) continue;
        SCOPED_TRACE(c.address);
        const std::string reason = c.fetch == AddressVerdict::no_host ? "ohne Host" : "nur http und https";
        try {
            fetch_bytes(c.address, 1);
            ADD_FAILURE() << "fetched";
        } catch (const FetchError& error) {
            EXPECT_EQ(std::string(error.what()), "Ungültige Adresse (" + reason + "): " + c.address);
        }
    }
}

}  // namespace
}  // namespace tessholm::test
