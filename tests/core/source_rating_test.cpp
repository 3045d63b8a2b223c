// Source ratings by the host of an address, and reading that host.
#include "tessholm/analysis/source_rating.h"
#include "tessholm/net/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace tessholm {
namespace {

// The ratings are spelled out in full, so a change of wording in the rater shows up as failing
// rows.
constexpr const char* MEDIA = "Medienquelle (Domainheuristik; Inhalt nicht automatisch verifiziert)";
constexpr const char* OFFICIAL =
    "Öffentliche oder institutionelle Domain möglich; Inhalt nicht automatisch verifiziert";
constexpr const char* UNVERIFIED = "Quelle nicht automatisch verifiziert";

TEST(SourceRating, RatesByLowerCasedHostWithoutPort) {
    struct Case {
        const char* url;
        const char* rating;
    };
    const Case cases[] = {
        // Media domains win over the ".de" marker.
        {"https://www.tagesschau.de/inland/tessholm-100.html", MEDIA},
        {"https://www.spiegel.de/panorama/a-1.html", MEDIA},
        {"https://www.faz.net/aktuell/", MEDIA},
        {"https://WWW.NDR.DE:8443/nachrichten/", MEDIA},
        {"//www.zeit.de/gesellschaft", MEDIA},
        {"https://www.bsh.bund.de/DE/Meer", OFFICIAL},
        {"https://www.inselbote.de/artikel", OFFICIAL},
        {"https://www.ENERGY.GOV/news", OFFICIAL},
        {"https://naturschutz.org/watt", OFFICIAL},
        {"https://gemeinde-tessholm.example/aktuelles", OFFICIAL},
        {"https://amt-nordsee.example/", OFFICIAL},
        {"https://www.inselbote.example/artikel", UNVERIFIED},
        // Only the host is looked at: not the path, not the query, not the port.
        {"https://www.inselbote.example/spiegel.de/x?quelle=.de", UNVERIFIED},
        {"http://inselbote.example:8080.de/", UNVERIFIED},
        // No "//" part, so no host.
        {"/nachrichten/tagesschau.de", UNVERIFIED},
        {"tagesschau.de/inland", UNVERIFIED},
        {"mailto:redaktion@spiegel.de", UNVERIFIED},
        {"", UNVERIFIED},
        // A network location that cannot be read counts as no host.
        {"https://[www.spiegel.de/x", UNVERIFIED},
        {"https://www.spiegel.de]/x", UNVERIFIED},
        {"https://[www.spiegel.de]/x", UNVERIFIED},
    };
    for (const auto& c : cases) EXPECT_EQ(assess_source(c.url), c.rating) << c.url;
}

TEST(SourceRating, HostPartIsKeptAsWrittenAndEmptyWhenUnreadable) {
    struct Case {
        const char* url;
        const char* host;
    };
    // User name, port and upper case stay in the result, so a caller that wants the bare host has
    // to cut them off itself. The "//" must open the address or directly follow the scheme's
    // colon: "news:host.example//x" has other text in between and so no host. Brackets must pair
    // up, enclose the whole host and hold an IPv6 address, which has at most eight groups and one
    // "::".
    const Case cases[] = {
        {"https://User@Inselbote.Example:8080/a?b#c", "User@Inselbote.Example:8080"},
        {"http://host.example?q=1", "host.example"},
        {"HTTP://host.example#top", "host.example"},
        {"//host.example/path", "host.example"},
        {"http://[::1]:8080/seite", "[::1]:8080"},
        {"http://[fe80::1%25eth0]/", "[fe80::1%25eth0]"},
        {"http://[::ffff:127.0.0.1]/", "[::ffff:127.0.0.1]"},
        {"/news/1", ""},
        {"http:/host.example/", ""},
        {"news:host.example//x", ""},
        {"https://[::1/x", ""},
        {"https://::1]/x", ""},
        {"https://[127.0.0.1]/", ""},
        {"https://[1:2:3:4:5:6:7:8:9]/", ""},
        {"https://[1::2::3]/", ""},
        {"https://[::1]x/", ""},
        {"https://x[::1]/", ""},
    };
    // An empty result stands for an absent host as well as an unreadable one; a caller cannot tell
    // the two apart.
    for (const auto& c : cases) EXPECT_EQ(readable_host_part(c.url), c.host) << c.url;
}

}  // namespace
}  // namespace tessholm
