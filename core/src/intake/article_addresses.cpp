/*
 * Turns news links into publisher addresses and reports results through a callback, by the link's
 * position in the list. What the link alone can settle is answered inside resolve; the rest is
 * queued for worker threads, which take batches under mutex_, fetch a signature per id and then
 * post the batch as one request. The workers share the queue position, the decoded count and the
 * halt reason, and a failure keeps further batches from starting. resolve resets neither the count
 * nor the halt reason, so both span all calls on one object.
 */
#include "tessholm/intake/article_addresses.h"

#include "tessholm/net/web_address.h"

#include <algorithm>

namespace tessholm {
namespace {

// Signature pages of Google News are about a mebibyte; decoder answers small.
constexpr std::size_t MAX_GOOGLE_ANSWER_BYTES = std::size_t{8} << 20;

std::string unresolved(std::string_view why) {
    return std::string(GOOGLE_NEWS_UNRESOLVED) + " (" + std::string(why) + ")";
}

// Why a request to Google News failed, in a few words.
std::string reason_of(const FetchError& failure) {
    if (const auto* status = dynamic_cast<const HttpStatusError*>(&failure))
        return "HTTP " + std::to_string(status->status());
    return failure.what();
}

}  // namespace

ArticleAddresses::ArticleAddresses(GoogleLinkResolution resolution, FetchLimits limits)
    : resolution_(std::move(resolution)), limits_(std::move(limits)) {
    // Replaces whatever body limit and redirect rule the caller's limits carried.
    limits_.max_body_bytes = MAX_GOOGLE_ANSWER_BYTES;
    // A consent wall is never asked for, let alone answered.
    limits_.refuse_redirect = [](std::string_view target) -> std::optional<std::string> {
        const std::optional<HttpAddress> address = split_http_address(target);
        if (address && is_consent_host(address->host)) return "Weiterleitung zur Google-Zustimmungsseite";
        return std::nullopt;
    };
}

// Destroying a std::thread that is still joinable ends the program, so the workers are joined
// first.
ArticleAddresses::~ArticleAddresses() { wait(); }

// Told runs on the calling thread for links settled here and later on the workers, without the
// lock and possibly at the same time, so it must bear concurrent calls.
void ArticleAddresses::resolve(const std::vector<std::string>& links, Told told) {
    // Workers of an earlier call still read told_ and queue_, so they must end before these are
    // replaced.
    wait();
    told_ = std::move(told);
    queue_.clear();
    next_ = 0;
    for (std::size_t i = 0; i < links.size(); ++i) {
        GoogleLink link = read_google_link(links[i]);
        switch (link.kind) {
            case GoogleLinkKind::none: told_(i, {links[i], {}}); break;
            case GoogleLinkKind::publisher: told_(i, {std::move(link.address), {}}); break;
            case GoogleLinkKind::unreadable_news: told_(i, {{}, unresolved("unbekanntes Format")}); break;
            case GoogleLinkKind::news_id: queue_.push_back({i, std::move(link.article_id)}); break;
        }
    }
    // Rounded up: 7 ids at 3 per request make (7 + 2) / 3 = 3 batches. ids_per_request must not be
    // 0.
    const std::size_t batches = (queue_.size() + resolution_.ids_per_request - 1) / resolution_.ids_per_request;
    // No more workers than batches, so an empty queue starts none; a requests_at_once of 0 counts
    // as 1.
    const std::size_t workers = std::min(std::max<std::size_t>(resolution_.requests_at_once, 1), batches);
    for (std::size_t w = 0; w < workers; ++w) workers_.emplace_back([this] { decode_in_turn(); });
}

void ArticleAddresses::wait() {
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}

void ArticleAddresses::decode_in_turn() {
    // Each worker keeps its connections to Google News from one request to
    // the next, in its own cache rather than in thread-local storage.
    ConnectionCache connections;
    for (;;) {
        std::vector<Pending> batch, refused;
        std::string reason;
        {
            // The lock covers only the choice of ids; requests and callbacks run after its
            // release, so that workers do not wait for each other's network traffic.
            std::lock_guard lock(mutex_);
            if (next_ == queue_.size()) return;
            const bool stopped = limits_.stop != nullptr && limits_.stop->stop_requested();
            if (stopped || !halt_reason_.empty()) {
                // Once halted, the rest of the run's ids are not tried.
                refused.assign(queue_.begin() + static_cast<std::ptrdiff_t>(next_), queue_.end());
                reason = stopped ? "Abruf abgebrochen" : "in diesem Abruf nicht mehr versucht: " + halt_reason_;
                // Leaves nothing for the other workers, which return at their next turn.
                next_ = queue_.size();
            } else if (decoded_ >= resolution_.max_decoded_per_run) {
                refused.push_back(queue_[next_++]);
                reason = "höchstens " + std::to_string(resolution_.max_decoded_per_run) +
                         " je Abruf; der nächste Abruf versucht es erneut";
            } else {
                // With 8 of 10 decoded and 5 ids per request, room is 2. The branch above rules
                // out a negative difference.
                const std::size_t room =
                    std::min(resolution_.ids_per_request, resolution_.max_decoded_per_run - decoded_);
                const std::size_t taken = std::min(room, queue_.size() - next_);
                batch.assign(queue_.begin() + static_cast<std::ptrdiff_t>(next_),
                             queue_.begin() + static_cast<std::ptrdiff_t>(next_ + taken));
                next_ += taken;
                // Counted when taken, before any request, so that parallel workers cannot exceed
                // the limit together; ids that fail later count too.
                decoded_ += taken;
            }
        }
        if (!refused.empty()) tell_failure(refused, unresolved(reason));
        if (!batch.empty()) decode(std::move(batch), connections);
    }
}

std::optional<GoogleNewsSignature> ArticleAddresses::signature_of(const std::string& article_id, std::string& failure,
                                                                  ConnectionCache& connections) {
    // Without the feed's query: the link as the feed gives it is sent to the consent page.
    for (const char* path : {"/articles/", "/rss/articles/"}) {
        // HttpStatusError must be caught before FetchError, its base, or a plain 404 would no
        // longer lead on to the second path.
        try {
            const FetchedBody page =
                fetch_bytes(resolution_.news_service_url + path + article_id, limits_, &connections);
            if (auto signature = read_google_news_signature(page.body)) return signature;
            failure = "Seite ohne Signatur";
        } catch (const HttpStatusError& status) {
            failure = reason_of(status);
            // 429 means too many requests, so the second path is not tried.
            if (status.status() == 429) return std::nullopt;
        } catch (const FetchError& error) {
            failure = reason_of(error);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A batch stands or falls together up to the decoder's answer: one id without a signature fails
// all its ids, and nothing is posted.
void ArticleAddresses::decode(std::vector<Pending> batch, ConnectionCache& connections) {
    std::vector<GoogleNewsDecoderQuery> queries;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        std::string failure;
        std::optional<GoogleNewsSignature> signature = signature_of(batch[i].article_id, failure, connections);
        if (!signature) {
            halt(failure);
            tell_failure(batch, unresolved(failure));
            return;
        }
        queries.push_back({batch[i].article_id, std::move(*signature)});
    }
    std::optional<std::vector<std::optional<std::string>>> addresses;
    try {
        const FetchedBody answer = post_form(resolution_.news_service_url + "/_/DotsSplashUi/data/batchexecute",
                                             google_news_decoder_body(queries), limits_, &connections);
        // The outer optional is empty for an unreadable answer, an inner one for a single id
        // without an address.
        addresses = read_google_news_decoder_answer(answer.body, queries.size());
        if (!addresses) {
            halt("unlesbare Antwort des Decoders");
            tell_failure(batch, unresolved("unlesbare Antwort des Decoders"));
            return;
        }
    } catch (const FetchError& error) {
        halt(reason_of(error));
        tell_failure(batch, unresolved(reason_of(error)));
        return;
    }
    // Addresses are matched to ids by position, so queries must keep the order of batch.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if ((*addresses)[i]) {
            told_(batch[i].link, {std::move(*(*addresses)[i]), {}});
        } else {
            // Stops later batches only; the remaining ids of this one still get their addresses.
            halt("Google hat die Auflösung abgelehnt");
            told_(batch[i].link, {{}, unresolved("Google hat die Auflösung abgelehnt")});
        }
    }
}

// The first reason stays, whichever worker reports it; batches already taken run to their end.
void ArticleAddresses::halt(const std::string& reason) {
    std::lock_guard lock(mutex_);
    if (halt_reason_.empty()) halt_reason_ = reason;
}

void ArticleAddresses::tell_failure(const std::vector<Pending>& links, const std::string& failure) {
    for (const Pending& pending : links) told_(pending.link, {{}, failure});
}

}  // namespace tessholm
