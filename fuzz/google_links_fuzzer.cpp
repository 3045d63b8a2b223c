// The readers of what Google sends and links to, over arbitrary bytes: feed
// links, article ids, signature pages and decoder answers. Whatever they take
// from the bytes is an address that can be sent as it is, outside Google.
#include "fuzz_support.h"
#include "tessholm/intake/google_links.h"
#include "tessholm/net/web_address.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace tessholm;

namespace {

// What the fetcher sends unchanged: http(s) with a host, no blank, control or non-ASCII byte.
void require_sendable(const std::string& address, std::string_view what) {
    fuzz::require(split_http_address(address).has_value(), what);
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        fuzz::require(byte > 0x20 && byte < 0x7F, what);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    for (const std::string& link :
         {std::string(text), "https://news.google.com/rss/articles/" + std::string(text) + "?oc=5"}) {
        const GoogleLink google = read_google_link(link);
        if (google.kind == GoogleLinkKind::publisher)
            require_sendable(google.address, "a link leads to a sendable address");
        if (google.kind == GoogleLinkKind::news_id || google.kind == GoogleLinkKind::unreadable_news)
            fuzz::require(google.address.empty(), "an unresolved link has no address");
    }
    if (const auto id = decode_google_news_id(text); id && !id->needs_decoder)
        require_sendable(id->address, "an id holds a sendable address");

    if (const auto signature = read_google_news_signature(text)) {
        fuzz::require(!signature->signature.empty() && !signature->timestamp.empty(), "a signature is complete");
        const std::string body = google_news_decoder_body({{"CBMi", *signature}});
        fuzz::require(body.find_first_of(" \"&[]") == std::string::npos, "the decoder body is form-encoded");
    }

    if (const auto answer = read_google_news_decoder_answer(text, 3)) {
        fuzz::require(answer->size() == 3, "one answer per query");
        for (const auto& address : *answer) {
            if (!address) continue;
            require_sendable(*address, "the decoder gives a sendable address");
            fuzz::require(is_publisher_address(*address), "the decoder gives no Google address");
        }
    }
    return 0;
}
