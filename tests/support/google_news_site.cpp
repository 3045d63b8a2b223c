/*
 * Builds Google News ids, links, feeds and pages for tests, and plays Google's side of turning an
 * id into a publisher's address. add_article() stores an address under a new id and routes its
 * article page; that page hands out a time stamp and a signature, and the decoder gives the
 * address only to a query that brings both back. The setters turn these answers into failures or
 * delay them. Requests are answered on the server's threads, so one mutex guards addresses,
 * settings and counters.
 */
#include "google_news_site.h"

#include "tessholm/json/json.h"

#include <cstdint>

namespace tessholm::test {
namespace {

std::string base64url(const std::string& bytes) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string encoded;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = 0;
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // The 24-bit group is read from the top, six bits a character, and count bytes need count
        // + 1 characters: the single byte 0x08 gives "CA". No '=' is added to fill up the last
        // group.
        for (std::size_t k = 0; k < count + 1; ++k) encoded.push_back(ALPHABET[(group >> (18 - 6 * k)) & 0x3F]);
    }
    return encoded;
}

std::string percent_decoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be there: "%5B" becomes "[", while a "%5" at the end is copied as it
        // is. A '+' stays a '+'.
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

// The id must have at least six characters, or size() - 6 wraps round and substr() throws.
std::string signature_of(const std::string& id) { return "sig-" + id.substr(id.size() - 6); }
constexpr const char* TIMESTAMP = "1734451200";

}  // namespace

std::string google_news_id(const std::string& inner, const std::string& tail) {
    std::string bytes = "\x08\x13\x22";
    std::size_t length = inner.size();
    // The length goes out seven bits at a time, lowest first, with the top bit set on every byte
    // but the last: 200 becomes C8 01, and anything below 128 takes one byte.
    while (length >= 0x80) {
        bytes.push_back(static_cast<char>((length & 0x7F) | 0x80));
        length >>= 7;
    }
    bytes.push_back(static_cast<char>(length));
    return base64url(bytes + inner + tail);
}

std::string old_google_news_id(const std::string& address) { return google_news_id(address); }

std::string new_google_news_id(const std::string& token) { return google_news_id("AU_yqL" + token); }

std::string google_news_link(const std::string& id) { return "https://news.google.com/rss/articles/" + id + "?oc=5"; }

// The address goes in unescaped, so it should hold no '&' or '#', which would end the url
// parameter early.
std::string google_alerts_link(const std::string& address) {
    return "https://www.google.com/url?rct=j&sa=t&url=" + address + "&ct=ga&cd=CAIyHGU4ZTJk&usg=AOvVaw1";
}

std::string article_page(const std::string& words) {
    std::string text;
    while (text.size() < 400) text += words + " ";
    return "<html><head><title>" + words + "</title></head><body><p>" + text + "</p></body></html>";
}

std::string google_news_feed(const std::vector<std::pair<std::string, std::string>>& titles_and_links) {
    std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Tessholm - Google News</title>";
    for (const auto& [title, link] : titles_and_links) {
        // Title and link are inserted as they are and must already be fit for XML. The description
        // is HTML inside XML, so its markup is escaped once more: "&amp;nbsp;" reaches the reader
        // as "&nbsp;".
        xml += "<item><title>" + title + " - Inselbote</title><link>" + link + "</link><description>&lt;a href=\"" +
               link + "\"&gt;" + title +
               "&lt;/a&gt;&amp;nbsp;&amp;nbsp;&lt;font color=\"#6f6f6f\"&gt;Inselbote&lt;/font&gt;</description>"
               "<source url=\"https://inselbote.example\">Inselbote</source></item>";
    }
    return xml + "</channel></rss>";
}

std::string google_alerts_feed(const std::vector<std::pair<std::string, std::string>>& titles_and_addresses) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\">"
        "<title>Google Alert - Tessholm</title>";
    for (const auto& [title, address] : titles_and_addresses) {
        std::string link = google_alerts_link(address);
        // Skips the five characters of the "&amp;" just written; otherwise its own '&' would be
        // found again and the loop would never end.
        for (std::size_t at = 0; (at = link.find('&', at)) != std::string::npos; at += 5) link.replace(at, 1, "&amp;");
        xml += "<entry><title type=\"html\">&lt;b&gt;Tessholm&lt;/b&gt;: " + title + "</title><link href=\"" + link +
               "\"/><content type=\"html\">Vorschau</content><author><name/></author></entry>";
    }
    return xml + "</feed>";
}

// The routes keep a pointer to this object, so it must live until the server has stopped or gets
// no more requests for them.
GoogleNewsSite::GoogleNewsSite(LoopbackHttpServer& server) : server_(server) {
    server_.route("/_/DotsSplashUi/data/batchexecute", [this](const HttpRequest& request) { return decoder(request); });
}

std::string GoogleNewsSite::add_article(const std::string& address) {
    std::string id;
    {
        // Covers the map only and is released before route(), which takes the server's own mutex.
        std::lock_guard lock(mutex_);
        // The number of addresses stored so far makes each id different, so adding the same
        // address twice gives two ids.
        id = new_google_news_id("Qk" + std::to_string(addresses_.size()) + "xT9vR2mPq");
        addresses_[id] = address;
    }
    for (const std::string& path : {"/articles/" + id, "/rss/articles/" + id})
        server_.route(path, [this](const HttpRequest& request) { return article_page(request); });
    return id;
}

std::string GoogleNewsSite::service_url() const {
    std::string url = server_.url("/");
    // Drops the final slash, so that a path beginning with '/' can be appended without doubling
    // it.
    url.pop_back();
    return url;
}

void GoogleNewsSite::set_signatures(Signatures answer) {
    std::lock_guard lock(mutex_);
    signatures_ = answer;
}

void GoogleNewsSite::set_decoder(Decoder answer) {
    std::lock_guard lock(mutex_);
    decoder_ = answer;
}

void GoogleNewsSite::set_delay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

std::size_t GoogleNewsSite::resolved_count() const {
    std::lock_guard lock(mutex_);
    return resolved_;
}

std::size_t GoogleNewsSite::decoder_post_count() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

// The caller holds mutex_, as delay_ is read here. The waiting itself is only scripted, before the
// first byte, and done by the server after the handler has returned, so a delayed answer does not
// hold up others.
HttpResponse GoogleNewsSite::late(HttpResponse response) const {
    if (delay_.count() > 0) response.pauses = {{0, delay_}};
    return response;
}

HttpResponse GoogleNewsSite::article_page(const HttpRequest& request) {
    std::lock_guard lock(mutex_);
    // A cookie would mean a consent given; the feed's query sends a reader to the consent page.
    if (request.header("Cookie") || request.target.find('?') != std::string::npos ||
        signatures_ == Signatures::consent_redirect)
        return late(HttpResponse::redirect(302, GOOGLE_CONSENT_PAGE));
    if (signatures_ == Signatures::too_many_requests) return late(HttpResponse::error(429));
    const std::string id = request.path().substr(request.path().rfind('/') + 1);
    const std::string div = signatures_ == Signatures::missing
                                ? "<div jscontroller=\"aLI87\">"
                                : "<div jscontroller=\"aLI87\" data-n-a-id=\"" + id + "\" data-n-a-ts=\"" + TIMESTAMP +
                                      "\" data-n-a-sg=\"" + signature_of(id) + "\">";
    return late(
        HttpResponse::ok("<!doctype html><html><head><title>Google News</title></head><body><c-wiz jsrenderer=\"x\">" +
                         div + "</div></c-wiz></body></html>"));
}

HttpResponse GoogleNewsSite::decoder(const HttpRequest& request) {
    std::lock_guard lock(mutex_);
    // Counted before any check, so refused and malformed posts are included.
    ++posts_;
    if (decoder_ == Decoder::too_many_requests) return late(HttpResponse::error(429));
    if (decoder_ == Decoder::html) return late(HttpResponse::ok("<html><title>Error 400 (Bad Request)</title></html>"));
    const bool form = request.method == "POST" && request.body.starts_with("f.req=") &&
                      request.header("Content-Type") == "application/x-www-form-urlencoded;charset=UTF-8";
    const std::optional<Json> envelopes = form ? parse_json(percent_decoded(request.body.substr(6))) : std::nullopt;
    if (!envelopes || !envelopes->is_array() || envelopes->empty()) return late(HttpResponse::error(400));
    std::string answer = ")]}'\n\n[";
    for (const Json& envelope : (*envelopes)[0]) {
        const std::optional<Json> query = parse_json(envelope.at(1).get<std::string>());
        const std::string id = query->at(2).get<std::string>();
        const auto known = addresses_.find(id);
        // The time stamp must arrive as a JSON number: dump() of a string would include its quotes
        // and not match.
        const bool signed_right = query->at(3).dump() == TIMESTAMP && query->at(4) == signature_of(id);
        // The opening written above is 7 characters long, so anything longer already holds an
        // entry and needs a comma.
        if (answer.size() > 7) answer += ",";
        // Only this entry is refused; the other ids of the same post are still answered.
        if (decoder_ == Decoder::refuses || known == addresses_.end() || !signed_right) {
            answer += "[\"wrb.fr\",\"Fbv4je\",null,null,null,[3],\"generic\"]";
            continue;
        }
        ++resolved_;
        // The answer is JSON within JSON: the inner array is written as text first, and that text
        // then becomes one string of the outer array. The address is therefore escaped twice, and
        // a reader has to parse twice.
        std::string result = "[\"garturlres\",";
        append_json_string(result, known->second);
        result += ",1]";
        answer += "[\"wrb.fr\",\"Fbv4je\",";
        append_json_string(answer, result);
        answer += ",null,null,null,\"generic\"]";
    }
    // Entries without an address close the list, so a reader must select by an entry's first
    // fields and not take every entry for a result.
    answer += ",[\"di\",42],[\"af.httprm\",41,\"-5613\",9]]";
    return late(HttpResponse::ok(answer, "application/json; charset=utf-8"));
}

}  // namespace tessholm::test
