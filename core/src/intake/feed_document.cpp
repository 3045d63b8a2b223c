// Reading a feed document with expat in namespace mode. The reader keeps only
// what the item rules need, so a channel's own elements cost nothing but
// parsing. It must never load anything from outside the document: no external
// entity is ever resolved and parameter entities are not parsed.
#include "feed_document.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <optional>

#include <expat.h>

#include "tessholm/intake/feed_parser.h"
#include "tessholm/net/web_fetcher.h"
#include "tessholm/text/ascii.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"
#include "xml_encoding.h"
#include "xml_error_text.h"

namespace tessholm {
namespace {

// No XML character, so it never stands in a namespace name or a local name.
constexpr XML_Char NAMESPACE_SEPARATOR = '\x01';

constexpr std::size_t NOT_KEPT = static_cast<std::size_t>(-1);

// Feeds nest a few levels deep; deeper documents are refused before their open
// elements fill the memory (expat keeps every one).
constexpr std::size_t MAX_DEPTH = 1000;
// The text kept from items is bounded like a feed's bytes: entities can make
// a small document expand to far more text.
constexpr std::size_t MAX_ITEM_TEXT_BYTES = MAX_FEED_BODY_BYTES;

struct RoleName {
    std::string_view local_name;
    FeedRole role;
};

constexpr std::array<RoleName, 16> ROLE_NAMES = {{
    {"item", FeedRole::item},
    {"entry", FeedRole::item},
    {"title", FeedRole::title},
    {"link", FeedRole::link},
    {"description", FeedRole::summary},
    {"summary", FeedRole::summary},
    {"content", FeedRole::summary},
    {"encoded", FeedRole::summary},
    {"source", FeedRole::source},
    {"author", FeedRole::source},
    {"creator", FeedRole::source},
    {"pubdate", FeedRole::date},
    {"published", FeedRole::date},
    {"updated", FeedRole::date},
    {"date", FeedRole::date},
    {"created", FeedRole::date},
}};

// The local part of an expat name ("namespace<SEP>local" or "local"),
// lower-cased. Names of up to 15 bytes stay in the string's own buffer.
std::string _local_name(std::string_view name) {
    const std::size_t separator = name.rfind(NAMESPACE_SEPARATOR);
    const std::string_view local = separator == std::string_view::npos ? name : name.substr(separator + 1);
    if (skip_ascii(local, 0) != local.size()) return to_lower(local);
    return to_ascii_lower(local);
}

std::optional<FeedRole> role_of(std::string_view local_name) {
    for (const RoleName& entry : ROLE_NAMES) {
        if (entry.local_name == local_name) return entry.role;
    }
    return std::nullopt;
}

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

class FeedReader {
public:
    FeedReader() : parser_(XML_ParserCreateNS(nullptr, NAMESPACE_SEPARATOR)) {
        if (!parser_) throw std::bad_alloc();
        XML_Parser parser = parser_.get();
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, on_start, on_end);
        XML_SetCharacterDataHandler(parser, on_text);
        XML_SetSkippedEntityHandler(parser, on_skipped_entity);
        XML_SetUnknownEncodingHandler(parser, on_unknown_encoding, this);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        // No external entity handler: external entities are left unread.
    }

    FeedDocument read(std::string_view bytes) {
        // expat copies its input into a buffer of its own: pieces keep that
        // buffer small (and within XML_Parse's int length).
        constexpr std::size_t PIECE = 64 * 1024;
        document_.text.reserve(bytes.size());
        std::string_view rest = bytes;
        bool last = false;
        do {
            const std::size_t length = std::min(rest.size(), PIECE);
            last = length == rest.size();
            if (XML_Parse(parser_.get(), rest.data(), static_cast<int>(length), last) != XML_STATUS_OK) {
                throw FeedError(refusal_.empty() ? failure_message(bytes) : refusal_);
            }
            rest.remove_prefix(length);
        } while (!last);
        return std::move(document_);
    }

private:
    static FeedReader& self(void* data) { return *static_cast<FeedReader*>(data); }

    static void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
        FeedReader& reader = self(data);
        if (reader.open_.size() >= MAX_DEPTH) {
            reader.refuse("Feed ist zu tief verschachtelt (mehr als " + std::to_string(MAX_DEPTH) + " Ebenen)");
            reader.open_.push_back(NOT_KEPT);  // for the end of this element, should expat still report it
            return;
        }
        const auto role = role_of(_local_name(name));
        if (!role || (*role != FeedRole::item && reader.open_items_ == 0)) {
            reader.open_.push_back(NOT_KEPT);
            return;
        }
        FeedDocument& document = reader.document_;
        FeedElement element{*role, 0, document.text.size(), 0, document.hrefs.size(), document.hrefs.size()};
        if (*role == FeedRole::link) {
            for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
                if (std::string_view(attribute[0]) == "href") {
                    document.hrefs += attribute[1];
                    element.href_end = document.hrefs.size();
                    break;
                }
            }
        }
        if (*role == FeedRole::item) ++reader.open_items_;
        reader.open_.push_back(document.elements.size());
        document.elements.push_back(element);
    }

    static void XMLCALL on_end(void* data, const XML_Char*) {
        FeedReader& reader = self(data);
        const std::size_t index = reader.open_.back();
        reader.open_.pop_back();
        if (index == NOT_KEPT) return;
        FeedDocument& document = reader.document_;
        FeedElement& element = document.elements[index];
        element.text_end = document.text.size();
        element.subtree_end = document.elements.size();
        if (element.role == FeedRole::item) --reader.open_items_;
    }

    static void XMLCALL on_text(void* data, const XML_Char* text, int length) {
        FeedReader& reader = self(data);
        if (reader.open_items_ == 0) return;
        if (reader.document_.text.size() + static_cast<std::size_t>(length) > MAX_ITEM_TEXT_BYTES) {
            reader.refuse("Feed enthält mehr als " + std::to_string(MAX_ITEM_TEXT_BYTES >> 20) +
                          " MiB Text; nicht weiter gelesen");
            return;
        }
        reader.document_.text.append(text, static_cast<std::size_t>(length));
    }

    // Stops the reading for a reason of our own that is no flaw of the XML.
    void refuse(std::string message) {
        if (refusal_.empty()) refusal_ = std::move(message);
        XML_StopParser(parser_.get(), XML_FALSE);
    }

    // An entity that the document does not declare, where expat lets it pass
    // because the document also refers to declarations it does not read.
    static void XMLCALL on_skipped_entity(void* data, const XML_Char* name, int is_parameter_entity) {
        if (is_parameter_entity) return;
        FeedReader& reader = self(data);
        reader.own_reason_ = undeclared_entity_text(name);
        XML_StopParser(reader.parser_.get(), XML_FALSE);
    }

    static int XMLCALL on_unknown_encoding(void* data, const XML_Char* name, XML_Encoding* info) {
        FeedReader& reader = self(data);
        SingleByteMap map;
        std::string reason = fill_single_byte_map(name, map);
        if (!reason.empty()) {
            reader.own_reason_ = std::move(reason);
            return XML_STATUS_ERROR;
        }
        // expat itself refuses maps that differ from ASCII where XML needs it.
        reader.own_reason_ = unusable_encoding_text(name);
        std::copy(map.begin(), map.end(), info->map);
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    std::string failure_message(std::string_view bytes) const {
        XML_Parser parser = parser_.get();
        const XML_Error code = XML_GetErrorCode(parser);
        std::string reason;
        if ((code == XML_ERROR_ABORTED || code == XML_ERROR_UNKNOWN_ENCODING) && !own_reason_.empty()) {
            reason = own_reason_;
        } else if (const auto name = entity_name_at(bytes, XML_GetCurrentByteIndex(parser));
                   code == XML_ERROR_UNDEFINED_ENTITY && name) {
            reason = undeclared_entity_text(*name);
        } else {
            reason = xml_error_text(code);
        }
        return xml_failure_text(XML_GetCurrentLineNumber(parser), XML_GetCurrentColumnNumber(parser) + 1, reason);
    }

    // The name of the entity reference "&name;" at the byte position, when the
    // document spells it in ASCII there.
    static std::optional<std::string_view> entity_name_at(std::string_view bytes, XML_Index position) {
        if (position < 0 || static_cast<std::size_t>(position) >= bytes.size()) return std::nullopt;
        const std::string_view rest = bytes.substr(static_cast<std::size_t>(position));
        const std::size_t semicolon = rest.find(';');
        if (!rest.starts_with('&') || semicolon == std::string_view::npos || semicolon > 64) return std::nullopt;
        const std::string_view name = rest.substr(1, semicolon - 1);
        const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return is_ascii_alphanumeric(c) || c == '_' || c == '-' || c == '.' || c == ':';
        });
        return plain ? std::optional(name) : std::nullopt;
    }

    std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
    FeedDocument document_;
    std::vector<std::size_t> open_;  // per open element: its index in document_.elements, or NOT_KEPT
    std::size_t open_items_ = 0;
    std::string own_reason_;  // why a handler stopped the reading
    std::string refusal_;     // the whole message, when the document was refused though well-formed so far
};

}  // namespace

FeedDocument read_feed_document(std::string_view bytes) { return FeedReader().read(bytes); }

}  // namespace tessholm
