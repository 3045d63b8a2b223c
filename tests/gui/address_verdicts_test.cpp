// The window's two judges of addresses, the feed field and the link opener,
// on the addresses that the core's uses are judged on.
#include "address_verdict_cases.h"
#include "platform/desktop_services.h"
#include "settings/feed_list_check.h"
#include "tessholm/text/text.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <string>

namespace tessholm::test {
namespace {

// Gives the German reason that the feed field's message ends with, or nullptr where the address
// has to be accepted. The switch has no default, and the last return serves a value outside the
// four cases.
const char* feed_problem(AddressVerdict verdict) {
    switch (verdict) {
        case AddressVerdict::web_address: return nullptr;
        case AddressVerdict::no_link: return "kein Link";
        case AddressVerdict::other_scheme: return "nur http- und https-Adressen";
        case AddressVerdict::no_host: return "ohne Host";
    }
    return nullptr;
}

TEST(AddressVerdicts, the_feed_field_and_the_link_opener_keep_their_verdicts) {
    for (const AddressVerdictCase& c : ADDRESS_VERDICT_CASES) {
        SCOPED_TRACE(c.address);
        const FeedListCheck check = check_feed_list(QString::fromUtf8(c.address));
        // The list under check holds this one address, so a refusal has to leave no URL and
        // exactly one problem, naming "Zeile 1".
        if (const char* problem = feed_problem(c.feed_field)) {
            EXPECT_TRUE(check.urls.empty());
            EXPECT_EQ(check.problems, QStringList(QString::fromUtf8("Zeile 1 ist keine gültige Feed-Adresse: ") +
                                                  QString::fromUtf8(problem)));
        } else {
            // An accepted address comes back without the white space around it.
            EXPECT_EQ(check.urls, std::vector<std::string>{std::string(trim_white_space(c.address))});
            EXPECT_TRUE(check.problems.isEmpty());
        }
        // The link opener gets the untrimmed address and has its own expected column, so the two
        // judges may differ on one case.
        EXPECT_EQ(is_web_address(QUrl(QString::fromUtf8(c.address))), c.opened);
    }
}

}  // namespace
}  // namespace tessholm::test
