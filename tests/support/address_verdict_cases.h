// The same addresses judged for every use that asks whether an address is an
// http(s) address: the report's links, redirect targets, the fetcher, the
// window's feed field (which judges the trimmed line) and the window's link
// opener. The verdicts are those the program has always given; where a use
// departs from another, the row shows it.
#pragma once

#include "tessholm/net/web_address.h"

namespace tessholm::test {

struct AddressVerdictCase {
    // The address exactly as a use receives it, with blanks, capitals and escapes left in; some
    // rows differ from another only in these. It points to a string literal, so a row owns nothing
    // and can be copied freely.
    const char* address;
    AddressVerdict report_link;
    AddressVerdict redirect_target;
    AddressVerdict fetch;
    AddressVerdict feed_field;  // of the trimmed address
    // True just where feed_field is web, save for the two rows that begin with a blank or a tab:
    // the field's trimming makes these web, but untrimmed they are not opened. A blank at the end
    // or in the path does not prevent opening.
    bool opened;                // handed to the browser
};

namespace verdict {
// Short names keep the table's columns narrow enough to compare by eye; they are constants because
// the table itself is constexpr.
inline constexpr AddressVerdict web = AddressVerdict::web_address;
// Stands both for text without a usable scheme and, in the feed field's column, for an http(s)
// address whose host or port is malformed.
inline constexpr AddressVerdict no_link = AddressVerdict::no_link;
// A scheme was read, but it is neither http nor https.
inline constexpr AddressVerdict other = AddressVerdict::other_scheme;
// Expected only in the fetch and feed field columns.
inline constexpr AddressVerdict no_host = AddressVerdict::no_host;
}  // namespace verdict

// clang-format off
inline constexpr AddressVerdictCase ADDRESS_VERDICT_CASES[] = {
    // address                                     report            redirect        fetch             feed field        opened
    {"http://example.org/a",                       verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"HTTPS://Example.ORG/",                       verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"https://example.org:8080/p?q=1#f",           verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://user:pw@example.org/",                verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://example.org:80@evil.example/",        verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://a@b@c.example/",                      verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"http://user@/x",                             verdict::web,     verdict::web,   verdict::no_host, verdict::no_host, false},
    {"http://:80/",                                verdict::web,     verdict::web,   verdict::no_host, verdict::no_host, false},
    {"http:///path",                               verdict::web,     verdict::web,   verdict::no_host, verdict::no_host, false},
    {"http:/x",                                    verdict::web,     verdict::web,   verdict::no_host, verdict::no_link, false},
    {"https:example.org",                          verdict::web,     verdict::web,   verdict::no_host, verdict::no_link, false},
    {"//example.org/x",                            verdict::no_link, verdict::web,   verdict::no_link, verdict::no_link, false},
    {"example.org/x",                              verdict::no_link, verdict::web,   verdict::no_link, verdict::no_link, false},
    {"h ttp://example.org/",                       verdict::no_link, verdict::web,   verdict::no_link, verdict::no_link, false},
    {"Tessholm: Nachrichten",                      verdict::other,   verdict::other, verdict::other,   verdict::no_link, false},
    {"ftp://example.org/",                         verdict::other,   verdict::other, verdict::other,   verdict::other,   false},
    {"file:///etc/passwd",                         verdict::other,   verdict::other, verdict::other,   verdict::other,   false},
    {"javascript:alert(1)",                        verdict::other,   verdict::other, verdict::other,   verdict::no_link, false},
    {"javascript://example.org/%0Aalert(1)",       verdict::other,   verdict::other, verdict::other,   verdict::other,   false},
    {"mailto:a@b.example",                         verdict::other,   verdict::other, verdict::other,   verdict::no_link, false},
    {"ftp://exa mple.org/",                        verdict::other,   verdict::other, verdict::other,   verdict::no_link, false},
    // Blanks: the feed field trims its lines, the link opener takes the address as it is.
    {" http://example.org/",                       verdict::no_link, verdict::web,   verdict::no_link, verdict::web,     false},
    {"\thttp://example.org/",                      verdict::no_link, verdict::web,   verdict::no_link, verdict::web,     false},
    {"http://example.org/ ",                       verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://example.org/a b",                     verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    // The fetcher leaves host and port to libcurl; the window reads them as the browser does.
    {"http://exa mple.org/",                       verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"http://exa%20mple.org/",                     verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"http://%65xample.org/",                      verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://exa_mple.org/",                       verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://-example.org/",                       verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"http://example..org/",                       verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"http://example.org./",                       verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://*.example.org/",                      verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"http://example.org:/",                       verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://example.org:65535/",                  verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://example.org:65536/",                  verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"http://example.org:abc/",                    verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"http://example.org:8080:90/",                verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"http://127.0.0.1/",                          verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://[::1]:8080/",                         verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://[fe80::1%25eth0]/",                   verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://[v7.a:b]/",                           verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://[zz]/",                               verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"http://[::1/",                               verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"http://[::1]x/",                             verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    // International names: judged by their xn-- form.
    {"http://bücher.de/",                          verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://xn--bcher-kva.de/",                   verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://STRAßE.de/",                          verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://ä-.de/",                              verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://a\u3002b.de/",                        verdict::web,     verdict::web,   verdict::web,     verdict::web,     true},
    {"http://a\u00a0b.de/",                        verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"http://a\ufffdb.de/",                        verdict::web,     verdict::web,   verdict::web,     verdict::no_link, false},
    {"https://news.google.com/rss/search?q=Tessholm&hl=de", verdict::web, verdict::web, verdict::web, verdict::web,   true},
};
// clang-format on

}  // namespace tessholm::test
