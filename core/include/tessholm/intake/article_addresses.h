// Where the article behind each feed link is read: at the link itself, or,
// for Google's links, at the publisher's address. Older Google News ids and
// Google redirect links are read offline; the newer Google News ids are
// decoded by Google News itself, in the two steps public decoders use: the
// article's page on news.google.com gives a signature and a time stamp, and a
// POST to its batchexecute endpoint exchanges them, several ids at once, for
// the address. No cookie is ever sent or kept and no consent is ever given;
// the first refusal, 429, consent redirect or page without a signature ends
// the decoding for the run, and a run decodes at most a fixed number of ids.
#pragma once

#include "tessholm/intake/google_links.h"
#include "tessholm/net/curl_exchange.h"
#include "tessholm/net/web_fetcher.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessholm {

struct GoogleLinkResolution {
    // Where the signature pages and the decoder are asked; tests serve them on loopback.
    std::string news_service_url = std::string(GOOGLE_NEWS_SERVICE_URL);
    std::size_t max_decoded_per_run = 150;  // newer ids sent to the decoder in one run
    std::size_t requests_at_once = 2;       // to Google News, signature pages and decoder POSTs together
    std::size_t ids_per_request = 5;        // ids that share one decoder POST
};

// The address an article is read at, or why there is none.
struct ArticleAddress {
    std::string url;      // empty when the link could not be resolved
    std::string failure;  // then: why, in German ("Google-News-Link nicht auflösbar (HTTP 429)")
};

// Prefix of every failure to resolve a Google News link.
inline constexpr std::string_view GOOGLE_NEWS_UNRESOLVED = "Google-News-Link nicht auflösbar";

// Resolves the links of one run's feeds; the decoder's limits hold for all
// calls on one resolver.
class ArticleAddresses {
public:
    // limits: time limits and stop signal of the requests to Google News.
    ArticleAddresses(GoogleLinkResolution resolution, FetchLimits limits);
    ~ArticleAddresses();  // waits for the requests under way
    ArticleAddresses(const ArticleAddresses&) = delete;
    ArticleAddresses& operator=(const ArticleAddresses&) = delete;

    using Told = std::function<void(std::size_t link, ArticleAddress address)>;

    // Tells each link's address exactly once: links that need no request at
    // once on this thread, the others later from the resolver's own threads,
    // in no fixed order. wait() must return before what `told` uses ends.
    void resolve(const std::vector<std::string>& links, Told told);
    // Until every link of the last resolve has been told.
    void wait();

private:
    struct Pending {
        std::size_t link;
        std::string article_id;
    };

    void decode_in_turn();
    std::optional<GoogleNewsSignature> signature_of(const std::string& article_id, std::string& failure,
                                                    ConnectionCache& connections);
    void decode(std::vector<Pending> batch, ConnectionCache& connections);
    // Ends decoding for the run; the first reason counts.
    void halt(const std::string& reason);
    void tell_failure(const std::vector<Pending>& links, const std::string& failure);

    const GoogleLinkResolution resolution_;
    FetchLimits limits_;
    Told told_;
    std::mutex mutex_;
    std::vector<Pending> queue_;  // in link order, taken from the front
    std::size_t next_ = 0;
    std::size_t decoded_ = 0;  // ids sent to the decoder in this run
    std::string halt_reason_;  // set once decoding has ended for the run
    std::vector<std::thread> workers_;
};

}  // namespace tessholm
