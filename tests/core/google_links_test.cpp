/*
 * Checks, on strings alone and without a server, how Google's links are turned into publisher
 * addresses. read_google_link sorts a link and returns the address where the link itself holds it.
 * For the newer ids the way is longer, and the later tests follow it in order: a signature and
 * time stamp are read from the article page, they go into the decoder's request body, and the
 * answer yields one address per id. The host checks between them decide which pages must not be
 * taken for an article. Most tests run a table of cases and name the failing one in the trace.
 */
#include "tessholm/intake/google_links.h"
#include "google_news_site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessholm {
namespace {

using test::google_news_id;

// An address is expected for the kind publisher alone. The kinds news_id, unreadable_news and none
// must leave it empty, so a caller can tell a link worth asking Google about from one that is
// hopeless or no article link at all.
TEST(GoogleLinks, google_news_links_are_read_offline_where_their_id_holds_the_address) {
    struct Case {
        const char* name;
        std::string link;
        GoogleLinkKind kind;
        std::string address;
    };
    // Expected for the first case, whose id holds an AMP address as well: the article's ordinary
    // address must win.
    const std::string tag24 =
        "https://www.tag24.de/chemnitz/lokales/preisschock-bei-eins-energie-fernwaerme-wird-75-prozent-teurer-3032091";
    // Some cases turn on lengths. The address with 150 letters has 25 + 150 = 175 characters, more
    // than the 127 that fit into seven bits, so its length takes two bytes. In the case of a
    // length beyond the id, the id is cut to 12 base64 characters, which hold 9 bytes, fewer than
    // the 18 characters of the address it announces.
    const Case cases[] = {
        // Real ids of a German Google News search feed.
        {"old id with AMP address",
         "https://news.google.com/rss/articles/"
         "CBMibGh0dHBzOi8vd3d3LnRhZzI0LmRlL2NoZW1uaXR6L2xva2FsZXMvcHJlaXNzY2hvY2stYmVpLWVpbnMtZW5lcmdpZS1mZXJud2Flcm"
         "1lLXdpcmQtNzUtcHJvemVudC10ZXVyZXItMzAzMjA5MdIBcGh0dHBzOi8vd3d3LnRhZzI0LmRlL2FtcC9jaGVtbml0ei9sb2thbGVzL3By"
         "ZWlzc2Nob2NrLWJlaS1laW5zLWVuZXJnaWUtZmVybndhZXJtZS13aXJkLTc1LXByb3plbnQtdGV1cmVyLTMwMzIwOTE?oc=5",
         GoogleLinkKind::publisher, tag24},
        {"old id with empty AMP part",
         "https://news.google.com/rss/articles/"
         "CBMiN2h0dHBzOi8vd3d3Lm1kci5kZS92aWRlby9tZHItdmlkZW9zL2EvdmlkZW8tNzc5OTUyLmh0bWzSAQA?oc=5",
         GoogleLinkKind::publisher, "https://www.mdr.de/video/mdr-videos/a/video-779952.html"},
        {"two-byte length, older article path",
         "https://news.google.com/__i/rss/rd/articles/" +
             google_news_id("http://inselbote.example/" + std::string(150, 'a')),
         GoogleLinkKind::publisher, "http://inselbote.example/" + std::string(150, 'a')},
        {"read path without AMP tail",
         "https://news.google.com/read/" + google_news_id("https://inselbote.example/x", ""), GoogleLinkKind::publisher,
         "https://inselbote.example/x"},
        {"newer id",
         "https://news.google.com/rss/articles/" + google_news_id("AU_yqLPw1nYV2nSQ3tYvQx0VMHjR9A2bWfz0") + "?oc=5",
         GoogleLinkKind::news_id, ""},
        {"id of another kind (a video)", "https://news.google.com/rss/articles/CCAiC0lETWpHLXRoZ3ZNmAEB?oc=5",
         GoogleLinkKind::unreadable_news, ""},
        {"broken base64", "https://news.google.com/rss/articles/CBMi!!?oc=5", GoogleLinkKind::unreadable_news, ""},
        {"id holding no web address",
         "https://news.google.com/rss/articles/" + google_news_id("ftp://inselbote.example/x"),
         GoogleLinkKind::unreadable_news, ""},
        {"length beyond the id",
         "https://news.google.com/rss/articles/" + google_news_id("https://a.example/").substr(0, 12),
         GoogleLinkKind::unreadable_news, ""},
        {"Google News search page", "https://news.google.com/search?q=Tessholm", GoogleLinkKind::none, ""},
        {"publisher link", "https://inselbote.example/rss/articles/CBMi", GoogleLinkKind::none, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GoogleLink link = read_google_link(c.link);
        EXPECT_EQ(link.kind, c.kind);
        EXPECT_EQ(link.address, c.address);
    }
}

TEST(GoogleLinks, google_redirect_links_lead_to_the_address_of_their_parameter) {
    struct Case {
        const char* name;
        const char* link;
        const char* address;  // "" when the link is no redirect link to an article
    };
    // In the percent-encoded case the target's own query must survive: %3Fx%3D1%26y%3D2 becomes
    // ?x=1&y=2, while ct=ga belongs to Google's link and is dropped. Decoding before splitting
    // would cut the target at its ampersand. In the umlaut case the decoded address is encoded
    // again, so it ends as it began.
    const Case cases[] = {
        {"Alerts link",
         "https://www.google.com/url?rct=j&sa=t&url=https://inselbote.example/faehre&ct=ga&cd=CAI&usg=AF",
         "https://inselbote.example/faehre"},
        {"percent-encoded with its own query",
         "https://www.google.de/url?rct=j&url=https%3A%2F%2Finselbote.example%2Fa%3Fx%3D1%26y%3D2&ct=ga",
         "https://inselbote.example/a?x=1&y=2"},
        {"q parameter, google without www", "https://google.co.uk/url?q=http://inselbote.example/b&sa=U",
         "http://inselbote.example/b"},
        {"old Google News redirect",
         "http://news.google.com/news/url?sa=t&fd=R&url=http://www.cnn.com/2015/09/10/x.html",
         "http://www.cnn.com/2015/09/10/x.html"},
        {"blank and umlaut made sendable", "https://www.google.com/url?url=https://inselbote.example/f%C3%A4hre%20neu",
         "https://inselbote.example/f%C3%A4hre%20neu"},
        {"no parameter", "https://www.google.com/url?rct=j&sa=t", ""},
        {"not a web address", "https://www.google.com/url?url=javascript:alert(1)", ""},
        {"relative target", "https://www.google.com/url?url=/faehre", ""},
        {"not Google", "https://notgoogle.example/url?url=https://inselbote.example/x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GoogleLink link = read_google_link(c.link);
        // An empty address stands for a link that must not count as publisher. Which other kind it
        // gets is left open here.
        EXPECT_EQ(link.kind == GoogleLinkKind::publisher, *c.address != '\0');
        EXPECT_EQ(link.address, c.address);
    }
}

TEST(GoogleLinks, hosts_are_told_apart) {
    for (const char* host : {"google.com", "www.google.de", "news.google.com", "consent.google.co.uk", "google.com.au"})
        EXPECT_TRUE(is_google_host(host)) << host;
    // These rule out simple text searches: notgoogle.com ends in google.com, and
    // google.example.org begins with google but belongs to another domain.
    for (const char* host : {"googleblog.example", "notgoogle.com", "google.example.org", "inselbote.example"})
        EXPECT_FALSE(is_google_host(host)) << host;
    for (const char* host : {"consent.google.com", "consent.google.de", "consent.youtube.com"})
        EXPECT_TRUE(is_consent_host(host)) << host;
    // The label consent is not enough; the domain behind it has to be one of Google's.
    EXPECT_FALSE(is_consent_host("consent.inselbote.example"));

    // Takes the address a page was finally read from and returns the reason why it cannot be an
    // article. The first address also contains a news link in its query, but the host decides, so
    // the consent reason is given.
    EXPECT_EQ(google_page_refusal("https://consent.google.com/m?continue=https://news.google.com/rss/articles/x"),
              "Google-Zustimmungsseite statt Artikel");
    EXPECT_EQ(google_page_refusal("https://www.google.com/url?url=https://inselbote.example/x"),
              "Google-Weiterleitungsseite statt Artikel");
    EXPECT_EQ(google_page_refusal("https://news.google.com/rss/articles/CBMi?oc=5"),
              "Google-Weiterleitungsseite statt Artikel");
    // No value means no objection. That holds for publishers and also for Google's own search
    // page, which is neither a redirect nor a consent page.
    EXPECT_FALSE(google_page_refusal("https://inselbote.example/artikel"));
    EXPECT_FALSE(google_page_refusal("https://news.google.com/search?q=Tessholm"));
}

// The page is accepted only with both values. In the first case a div with both attributes stands
// before the c-wiz element and must be passed over, single and double quotes are mixed, and the
// escaped ampersand in the signature has to be decoded before it is sent back.
TEST(GoogleLinks, the_signature_comes_from_the_first_div_with_a_jscontroller_inside_c_wiz) {
    struct Case {
        const char* name;
        const char* page;
        std::optional<GoogleNewsSignature> signature;
    };
    const Case cases[] = {
        {"article page",
         "<html><div jscontroller=\"x\" data-n-a-sg=\"outside\" data-n-a-ts=\"1\"></div><c-wiz jsrenderer=\"a\">"
         "<div class=\"b\"><div jscontroller='aLI87' jsaction=\"click:x\" data-n-a-ts=\"1734451200\" "
         "data-n-a-sg=\"AZ5r3e&amp;q_1\" data-n-a-id=\"CBMi\"></div></c-wiz>",
         GoogleNewsSignature{"AZ5r3e&q_1", "1734451200"}},
        {"without c-wiz", "<div jscontroller=\"x\" data-n-a-sg=\"s\" data-n-a-ts=\"1\"></div>", std::nullopt},
        {"without signature", "<c-wiz><div jscontroller=\"x\" data-n-a-ts=\"1\"></div></c-wiz>", std::nullopt},
        {"time stamp not a number", "<c-wiz><div jscontroller data-n-a-sg=\"s\" data-n-a-ts=\"1a\"></div></c-wiz>",
         std::nullopt},
        {"consent page", "<html><title>Bevor Sie zu Google weitergehen</title><form></form></html>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto signature = read_google_news_signature(c.page);
        // Compares first whether there is a signature at all, and as an ASSERT, because the lines
        // below read the fields of both values.
        ASSERT_EQ(signature.has_value(), c.signature.has_value());
        if (!signature) continue;
        EXPECT_EQ(signature->signature, c.signature->signature);
        EXPECT_EQ(signature->timestamp, c.signature->timestamp);
    }
}

TEST(GoogleLinks, the_decoder_body_holds_one_envelope_per_id) {
    // Two ids with different signatures, so that a mix-up of the values between envelopes would
    // show.
    const std::string body = google_news_decoder_body({{"CBMiAU", {"sig/1", "17"}}, {"CBMiXY", {"s2", "18"}}});
    ASSERT_TRUE(body.starts_with("f.req="));
    // Skips the six characters of f.req=. The rest must be fully percent-encoded, since a bare
    // ampersand or plus sign would change the meaning of a form body.
    for (char c : body.substr(6))
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) ||
                    std::string_view("-_.~%").find(c) != std::string_view::npos)
            << c;
    // The request is JSON text inside JSON, so its inner quotes appear as %5C%22, a backslash and
    // a quote.
    EXPECT_NE(body.find("%5B%5B%5B%22Fbv4je%22%2C%22%5B%5C%22garturlreq%5C%22%2C%5B%5B%5C%22X%5C%22"),
              std::string::npos);
    // The time stamp 17 stands without quotes, the signature in quotes. This is why the signature
    // reader has to turn down a time stamp that is not a number.
    EXPECT_NE(body.find("%5C%22CBMiAU%5C%22%2C17%2C%5C%22sig%2F1%5C%22%5D%22%2Cnull%2C%22generic%22%5D"),
              std::string::npos);
    // The last envelope is followed by two more closing brackets, which end the two outer lists.
    EXPECT_NE(body.find("%5C%22CBMiXY%5C%22%2C18%2C%5C%22s2%5C%22%5D%22%2Cnull%2C%22generic%22%5D%5D%5D"),
              std::string::npos);
}

TEST(GoogleLinks, decoder_answers_are_read_leniently) {
    // Builds one answer envelope. The address sits in a JSON string inside the envelope, which is
    // why the inner quotes are escaped.
    const auto entry = [](const std::string& address) {
        return "[\"wrb.fr\",\"Fbv4je\",\"[\\\"garturlres\\\",\\\"" + address + "\\\",1]\",null,null,null,\"generic\"]";
    };
    // A refused id has the same envelope with null where the inner text would be.
    const std::string refused = "[\"wrb.fr\",\"Fbv4je\",null,null,null,[3],\"generic\"]";
    // Entries of other kinds that follow the addresses. They must be skipped and not counted as
    // answers.
    const std::string tail = ",[\"di\",42],[\"af.httprm\",42,\"-123\",7]";
    using Addresses = std::vector<std::optional<std::string>>;
    struct Case {
        const char* name;
        std::string answer;
        std::size_t queries;
        // Two levels of missing: no list at all means that the answer could not be read, an empty
        // place in the list means that this one id got no address.
        std::optional<Addresses> addresses;
    };
    // The list has one place per id asked for, in the order of the envelopes. Two ids with one
    // entry give the address and an empty place; a refused first entry keeps its place, so the
    // second address does not move up. An address on Google counts as none, because it cannot be
    // the article.
    const Case cases[] = {
        {"one address", ")]}'\n\n[" + entry("https://inselbote.example/a") + tail + "]", 1,
         Addresses{"https://inselbote.example/a"}},
        {"several envelopes",
         ")]}'\n\n[" + entry("https://inselbote.example/a") + "," + entry("http://watt.example/b") + tail + "]", 2,
         Addresses{"https://inselbote.example/a", "http://watt.example/b"}},
        {"refused", ")]}'\n\n[" + refused + tail + "]", 1, Addresses{std::nullopt}},
        {"one of two refused", ")]}'\n\n[" + refused + "," + entry("https://inselbote.example/a") + "]", 2,
         Addresses{std::nullopt, "https://inselbote.example/a"}},
        {"chunked lines",
         ")]}'\n\n123\n[" + entry("https://inselbote.example/a") + "]\n25\n[[\"e\",4,null,null,141]]\n", 1,
         Addresses{"https://inselbote.example/a"}},
        {"an address on Google", ")]}'\n\n[" + entry("https://consent.google.com/m") + "]", 1, Addresses{std::nullopt}},
        {"fewer entries than ids", ")]}'\n\n[" + entry("https://inselbote.example/a") + "]", 2,
         Addresses{"https://inselbote.example/a", std::nullopt}},
        {"HTML instead of JSON", "<html><title>Error 400 (Bad Request)</title></html>", 1, std::nullopt},
        {"cut short", ")]}'\n\n[" + entry("https://inselbote.example/a").substr(0, 30), 1, std::nullopt},
        {"empty", "", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_google_news_decoder_answer(c.answer, c.queries), c.addresses);
    }
}

}  // namespace
}  // namespace tessholm
