// A lenient HTML tokenizer: one pass over a whole text, delivering start tags,
// end tags and text in document order. It never builds a tree, never balances
// or repairs elements and never fails, whatever bytes it is given.
//
// - "<" and an ASCII letter start a start tag; its name runs to white space,
//   "/" or ">" and is delivered in lower case, with its attributes (quoted
//   values may hold ">"), which are read only when asked for. A tag closed by
//   "/>" delivers its start and at once its end.
// - "</" and a letter make an end tag, delivered whether or not it is open.
// - The content of script and style is raw text up to "</script>" or
//   "</style>" (any case, white space allowed before ">"); without that end
//   tag it runs to the end of the text.
// - Comments, declarations, processing instructions and marked sections
//   deliver nothing.
// - Text between markup is one chunk with its character references decoded
//   (raw text is not decoded). A "<" that begins no markup is a chunk of its own.
// - Markup still unfinished at the end of the text delivers nothing; all text
//   before it is delivered.
//
// Views passed to the handler are valid only during the call.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessholm {

// The attributes of one start tag, read from its markup when asked.
class HtmlAttributes {
public:
    explicit HtmlAttributes(std::string_view markup = {}) : markup_(markup) {}

    // The value of the first attribute of that name (ASCII case ignored),
    // character references decoded; "" for an attribute without a value;
    // empty when the tag has no such attribute.
    std::optional<std::string> value(std::string_view name) const;

    bool empty() const { return markup_.find_first_not_of(" \t\n\r\f/") == std::string_view::npos; }

    // Calls visit(name, raw_value) for each attribute in order: the name as
    // written, the value with its references undecoded.
    void for_each(const std::function<void(std::string_view, std::string_view)>& visit) const;

private:
    std::string_view markup_;  // from after the tag name up to before ">" or "/>"
};

class HtmlEventHandler {
public:
    virtual ~HtmlEventHandler() = default;
    virtual void start_tag(std::string_view name, const HtmlAttributes& attributes) = 0;
    virtual void end_tag(std::string_view name) = 0;
    virtual void text(std::string_view chunk) = 0;
};

void tokenize_html(std::string_view html, HtmlEventHandler& handler);

}  // namespace tessholm
