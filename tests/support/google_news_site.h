// Google News on a loopback server, answering as it answers a cookieless
// reader from the EU: an article link with the feed's query goes to the
// consent page, the article page without query carries the signature and
// time stamp, and the decoder (batchexecute) exchanges signed ids for the
// publishers' addresses. Each answer can be made to fail as Google's do.
#pragma once

#include "loopback_http_server.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tessholm::test {

// A Google News article id as Google builds it: base64url of 08 13 22 <length> <inner> and the tail.
std::string google_news_id(const std::string& inner, const std::string& tail = std::string("\xD2\x01\x00", 3));
// A Google News article id of the older kind, which holds the address itself.
std::string old_google_news_id(const std::string& address);
// A Google News article id of the newer kind, around an opaque token "AU_yqL…".
std::string new_google_news_id(const std::string& token);
// The link a Google News feed carries for the id.
std::string google_news_link(const std::string& id);
// The link a Google Alerts feed carries for the address.
std::string google_alerts_link(const std::string& address);

// A publisher's article page whose text (400 characters or more) and title are the words.
std::string article_page(const std::string& words);
// A Google News search feed (RSS): each item with its title, link, the
// description as Google writes it, and the source element.
std::string google_news_feed(const std::vector<std::pair<std::string, std::string>>& titles_and_links);
// A Google Alerts feed (Atom): titles with <b>, links through www.google.com/url, no author.
std::string google_alerts_feed(const std::vector<std::pair<std::string, std::string>>& titles_and_addresses);

// The consent page that Google redirects a cookieless EU reader to.
inline constexpr const char* GOOGLE_CONSENT_PAGE = "https://consent.google.com/m?continue=https://news.google.com/";

class GoogleNewsSite {
public:
    enum class Signatures { served, too_many_requests, consent_redirect, missing };
    enum class Decoder { answers, refuses, too_many_requests, html };

    // Serves Google News's routes on the server (its fallback handler stays).
    explicit GoogleNewsSite(LoopbackHttpServer& server);

    // A newer id that the decoder resolves to the address.
    std::string add_article(const std::string& address);
    // The address to configure as the Google News service.
    std::string service_url() const;

    void set_signatures(Signatures answer);
    void set_decoder(Decoder answer);
    // Every answer comes this much later.
    void set_delay(std::chrono::milliseconds delay);

    // Ids the decoder resolved, and decoder POSTs received.
    std::size_t resolved_count() const;
    std::size_t decoder_post_count() const;

private:
    HttpResponse article_page(const HttpRequest& request);
    HttpResponse decoder(const HttpRequest& request);
    HttpResponse late(HttpResponse response) const;

    LoopbackHttpServer& server_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> addresses_;  // by id
    Signatures signatures_ = Signatures::served;
    Decoder decoder_ = Decoder::answers;
    std::chrono::milliseconds delay_{0};
    std::size_t resolved_ = 0;
    std::size_t posts_ = 0;
};

}  // namespace tessholm::test
