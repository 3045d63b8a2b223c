// Google News article ids and Google redirect links read offline; the
// decoder's request and answer forms for the newer ids.
#include "tessholm/intake/google_links.h"

#include "tessholm/json/json.h"
#include "tessholm/net/web_address.h"
#include "tessholm/text/ascii.h"
#include "tessholm/text/html_character_references.h"

#include <algorithm>
#include <cstdint>

namespace tessholm {
namespace {

// The fields of an article id: protocol-buffer tags of field 1 (varint 19)
// and field 4 (the address, length-delimited).
constexpr std::string_view NEWS_ID_START = "\x08\x13\x22";
// The opaque token of the ids that Google issues since mid-2024.
constexpr std::string_view NEWS_TOKEN_START = "AU_yqL";

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-' || c == '+') return 62;
    if (c == '_' || c == '/') return 63;
    return -1;
}

// URL-safe base64 (the standard alphabet accepted too), padding optional; bits
// of an incomplete last group are dropped. Nothing on any other character.
std::optional<std::string> base64_decoded(std::string_view text) {
    while (text.ends_with('=')) text.remove_suffix(1);
    std::string bytes;
    std::uint32_t bits = 0;
    int bit_count = 0;
    for (char c : text) {
        const int value = base64_value(c);
        if (value < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            bytes.push_back(static_cast<char>((bits >> bit_count) & 0xFF));
        }
    }
    return bytes;
}

// A protocol-buffer varint at the start of the bytes, which it then leaves.
std::optional<std::uint64_t> take_varint(std::string_view& bytes) {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64 && !bytes.empty(); shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
}

// The last path segment when the one before it is "articles" or "read".
std::optional<std::string_view> news_article_id(std::string_view path) {
    const std::size_t last_slash = path.rfind('/');
    if (last_slash == std::string_view::npos || last_slash == 0) return std::nullopt;
    const std::string_view id = path.substr(last_slash + 1);
    const std::string_view before = path.substr(0, last_slash);
    const std::string_view kind = before.substr(before.rfind('/') + 1);
    if (id.empty() || (kind != "articles" && kind != "read")) return std::nullopt;
    return id;
}

// The publisher's address of a Google redirect link (…/url?url=… or ?q=…).
std::optional<std::string> redirect_link_target(const HttpAddress& link) {
    if (!link.path.ends_with("/url")) return std::nullopt;
    for (const char* name : {"url", "q"}) {
        const std::optional<std::string> target = query_parameter(link.query, name);
        if (target && split_http_address(*target)) return sendable_address(*target);
    }
    return std::nullopt;
}

// Blanks as HTML counts them between attributes.
bool is_html_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool is_letters(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!is_ascii_letter(c)) return false;
    return true;
}

// The "<name …>" tag that starts at `at`, up to its ">" outside quotes.
std::string_view tag_at(std::string_view page, std::size_t at) {
    char quote = 0;
    for (std::size_t i = at; i < page.size(); ++i) {
        const char c = page[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return page.substr(at, i - at + 1);
        }
    }
    return page.substr(at);
}

// The attributes of a tag, names lower-cased, values with their character references decoded.
std::vector<std::pair<std::string, std::string>> attributes_of(std::string_view tag) {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::size_t i = tag.find_first_of(" \t\r\n\f/>");
    const auto skip_blanks = [&] {
        while (i < tag.size() && (is_html_blank(tag[i]) || tag[i] == '/')) ++i;
    };
    while (i < tag.size()) {
        skip_blanks();
        const std::size_t name_start = i;
        while (i < tag.size() && !is_html_blank(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/') ++i;
        if (i == name_start) break;
        std::string name = to_ascii_lower(tag.substr(name_start, i - name_start));
        while (i < tag.size() && is_html_blank(tag[i])) ++i;
        std::string value;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && is_html_blank(tag[i])) ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                const std::size_t end = std::min(tag.find(quote, i), tag.size());
                value = decode_character_references(tag.substr(i, end - i));
                i = end + 1;
            } else {
                const std::size_t start = i;
                while (i < tag.size() && !is_html_blank(tag[i]) && tag[i] != '>') ++i;
                value = decode_character_references(tag.substr(start, i - start));
            }
        }
        attributes.emplace_back(std::move(name), std::move(value));
    }
    return attributes;
}

const std::string* attribute(const std::vector<std::pair<std::string, std::string>>& attributes,
                             std::string_view name) {
    for (const auto& [key, value] : attributes)
        if (key == name) return &value;
    return nullptr;
}

// Letters, digits and "-_.~" stay; every other byte becomes %XX.
std::string form_encoded(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : text) {
        if (is_ascii_alphanumeric(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded.push_back(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += {'%', HEX[byte >> 4], HEX[byte & 0x0F]};
        }
    }
    return encoded;
}

// Every array of the value, depth first, that is a decoder entry ["wrb.fr", "Fbv4je", …].
void collect_decoder_entries(const Json& value, std::vector<const Json*>& entries) {
    if (!value.is_array()) return;
    if (value.size() >= 3 && value[0] == "wrb.fr" && value[1] == "Fbv4je") {
        entries.push_back(&value);
        return;
    }
    for (const Json& element : value) collect_decoder_entries(element, entries);
}

// The address of one entry: its text is the JSON ["garturlres", "<address>", …].
std::optional<std::string> decoder_entry_address(const Json& entry) {
    if (!entry[2].is_string()) return std::nullopt;  // null and [3] where Google refuses
    const std::optional<Json> result = parse_json(entry[2].get_ref<const std::string&>());
    if (!result || !result->is_array() || result->size() < 2 || (*result)[0] != "garturlres" ||
        !(*result)[1].is_string())
        return std::nullopt;
    const std::string& address = (*result)[1].get_ref<const std::string&>();
    if (!is_publisher_address(address)) return std::nullopt;
    return sendable_address(address);
}

// The JSON values of the answer after its ")]}'" line: the whole rest, or, in
// the chunked form, each line that reads as JSON.
std::vector<Json> decoder_answer_values(std::string_view text) {
    std::vector<Json> values;
    if (const std::size_t line_end = text.find('\n'); text.starts_with(")]}'") && line_end != std::string_view::npos)
        text.remove_prefix(line_end + 1);
    if (auto whole = parse_json(text)) {
        values.push_back(std::move(*whole));
        return values;
    }
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (auto line = parse_json(text.substr(0, end))) values.push_back(std::move(*line));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return values;
}

}  // namespace

bool is_google_host(std::string_view host) {
    // google.<tld> with a top-level part of one or two labels of letters (com, de, co.uk, com.au).
    std::size_t at = 0;
    while (true) {
        const std::size_t found = host.find("google.", at);
        if (found == std::string_view::npos) return false;
        if (found == 0 || host[found - 1] == '.') {
            const std::string_view tld = host.substr(found + 7);
            const std::size_t dot = tld.find('.');
            const bool fits = dot == std::string_view::npos
                                  ? is_letters(tld)
                                  : is_letters(tld.substr(0, dot)) && is_letters(tld.substr(dot + 1)) &&
                                        tld.substr(0, dot).size() <= 3 && tld.substr(dot + 1).size() <= 3;
            if (fits) return true;
        }
        at = found + 1;
    }
}

bool is_consent_host(std::string_view host) {
    return host == "consent.youtube.com" || (host.starts_with("consent.") && is_google_host(host));
}

bool is_publisher_address(std::string_view url) {
    const std::optional<HttpAddress> address = split_http_address(url);
    return address && !is_google_host(address->host) && !is_consent_host(address->host);
}

std::optional<GoogleNewsId> decode_google_news_id(std::string_view id) {
    const std::optional<std::string> bytes = base64_decoded(id);
    if (!bytes || !bytes->starts_with(NEWS_ID_START)) return std::nullopt;
    std::string_view rest(*bytes);
    rest.remove_prefix(NEWS_ID_START.size());
    const std::optional<std::uint64_t> length = take_varint(rest);
    if (!length) return std::nullopt;
    // A newer id's token may end early; its start alone tells what it is.
    if (rest.starts_with(NEWS_TOKEN_START)) return GoogleNewsId{{}, true};
    if (*length > rest.size()) return std::nullopt;
    // What may follow (d2 01 <length> <AMP address>) is the same article's AMP page.
    const std::string_view address = rest.substr(0, static_cast<std::size_t>(*length));
    if (!split_http_address(address)) return std::nullopt;
    return GoogleNewsId{sendable_address(address), false};
}

GoogleLink read_google_link(std::string_view url) {
    const std::optional<HttpAddress> link = split_http_address(url);
    if (!link || !is_google_host(link->host)) return {};
    if (std::optional<std::string> target = redirect_link_target(*link))
        return {GoogleLinkKind::publisher, std::move(*target), {}};
    if (link->host != "news.google.com") return {};
    const std::optional<std::string_view> id = news_article_id(link->path);
    if (!id) return {};
    const std::optional<GoogleNewsId> decoded = decode_google_news_id(*id);
    if (!decoded) return {GoogleLinkKind::unreadable_news, {}, std::string(*id)};
    if (decoded->needs_decoder) return {GoogleLinkKind::news_id, {}, std::string(*id)};
    return {GoogleLinkKind::publisher, decoded->address, std::string(*id)};
}

std::optional<std::string> google_page_refusal(std::string_view url) {
    const std::optional<HttpAddress> address = split_http_address(url);
    if (!address) return std::nullopt;
    if (is_consent_host(address->host)) return "Google-Zustimmungsseite statt Artikel";
    if (read_google_link(url).kind != GoogleLinkKind::none) return "Google-Weiterleitungsseite statt Artikel";
    return std::nullopt;
}

std::optional<GoogleNewsSignature> read_google_news_signature(std::string_view page) {
    const std::size_t wiz = page.find("<c-wiz");
    if (wiz == std::string_view::npos) return std::nullopt;
    for (std::size_t at = page.find("<div", wiz); at != std::string_view::npos; at = page.find("<div", at + 4)) {
        const auto attributes = attributes_of(tag_at(page, at));
        if (attribute(attributes, "jscontroller") == nullptr) continue;
        const std::string* signature = attribute(attributes, "data-n-a-sg");
        const std::string* timestamp = attribute(attributes, "data-n-a-ts");
        const auto is_digits = [](const std::string& text) {
            return !text.empty() && std::all_of(text.begin(), text.end(), is_ascii_digit);
        };
        if (signature == nullptr || signature->empty() || timestamp == nullptr || !is_digits(*timestamp))
            return std::nullopt;
        return GoogleNewsSignature{*signature, *timestamp};
    }
    return std::nullopt;
}

std::string google_news_decoder_body(const std::vector<GoogleNewsDecoderQuery>& queries) {
    std::string envelopes = "[[";
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const GoogleNewsDecoderQuery& query = queries[i];
        std::string payload =
            "[\"garturlreq\",[[\"X\",\"X\",[\"X\",\"X\"],null,null,1,1,\"US:en\",null,1,null,null,null,null,null,0,"
            "1],\"X\",\"X\",1,[1,1,1],1,1,null,0,0,null,0],";
        append_json_string(payload, query.article_id);
        payload += "," + query.signature.timestamp + ",";
        append_json_string(payload, query.signature.signature);
        payload += "]";
        if (i > 0) envelopes += ",";
        envelopes += "[\"Fbv4je\",";
        append_json_string(envelopes, payload);
        envelopes += ",null,\"generic\"]";
    }
    envelopes += "]]";
    return "f.req=" + form_encoded(envelopes);
}

std::optional<std::vector<std::optional<std::string>>> read_google_news_decoder_answer(std::string_view text,
                                                                                       std::size_t queries) {
    const std::vector<Json> values = decoder_answer_values(text);
    std::vector<const Json*> entries;
    for (const Json& value : values) collect_decoder_entries(value, entries);
    if (entries.empty()) return std::nullopt;
    // Google answers the envelopes in their order.
    std::vector<std::optional<std::string>> addresses(queries);
    for (std::size_t i = 0; i < entries.size() && i < queries; ++i) addresses[i] = decoder_entry_address(*entries[i]);
    return addresses;
}

}  // namespace tessholm
