// Google's own links in feeds: Google News article links and Google's
// redirect links (Google Alerts), which stand for a publisher's article but
// lead to Google's pages (a consent wall from the EU, a redirect page). Here
// they are recognised and, where the link itself holds the publisher's
// address, read offline; the decoder's request and answer forms for the
// newer Google News ids are made and read here too. Nothing here makes a request.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

// The Google News service that the signature pages and the decoder live on.
inline constexpr std::string_view GOOGLE_NEWS_SERVICE_URL = "https://news.google.com";

enum class GoogleLinkKind {
    none,             // no Google link: the page is read at the link itself
    publisher,        // the publisher's address was read from the link, offline
    news_id,          // a newer Google News id: only Google's decoder knows the address
    unreadable_news,  // a Google News article link whose id cannot be read
};

struct GoogleLink {
    GoogleLinkKind kind = GoogleLinkKind::none;
    std::string address;     // publisher: the publisher's address, made sendable
    std::string article_id;  // news_id: the id as the link carries it
};

// What stands behind a feed's link. Google News article links (news.google.com,
// a path ending in /articles/<id> or /read/<id>) carry a base64 id: older ids
// hold the publisher's address, newer ones ("AU_yqL…") an opaque token. Google
// redirect links (/url on google.<tld>, www.google.<tld> or news.google.com)
// carry it in their url or q parameter.
GoogleLink read_google_link(std::string_view url);

// The address inside a Google News article id, the newer ids' token, or nothing
// when the id is no Google News id.
struct GoogleNewsId {
    std::string address;  // set for older ids
    bool needs_decoder = false;
};
std::optional<GoogleNewsId> decode_google_news_id(std::string_view id);

// google.<tld> and its subdomains (www.google.de, news.google.com, consent.google.co.uk).
bool is_google_host(std::string_view host);
// The hosts of Google's cookie consent walls.
bool is_consent_host(std::string_view host);
// An address that stands for an article: absolute http(s), outside Google's hosts.
bool is_publisher_address(std::string_view url);

// Why a page at this address cannot stand for an article (a consent wall, a
// Google redirect or article link), in German; nothing when it can.
std::optional<std::string> google_page_refusal(std::string_view url);

// The signature and time stamp of a Google News article page: the
// data-n-a-sg and data-n-a-ts attributes of the first div with a jscontroller
// attribute inside c-wiz.
struct GoogleNewsSignature {
    std::string signature;
    std::string timestamp;  // digits
};
std::optional<GoogleNewsSignature> read_google_news_signature(std::string_view page);

// One id with its signature, as the decoder asks for it.
struct GoogleNewsDecoderQuery {
    std::string article_id;
    GoogleNewsSignature signature;
};

// The form body of one decoder POST for all queries (f.req=…).
std::string google_news_decoder_body(const std::vector<GoogleNewsDecoderQuery>& queries);

// The decoder's answer for each query, in their order: the publisher's
// address, or nothing where Google refused or gave no usable address. Nothing
// at all when the text is no decoder answer.
std::optional<std::vector<std::optional<std::string>>> read_google_news_decoder_answer(std::string_view text,
                                                                                       std::size_t queries);

}  // namespace tessholm
