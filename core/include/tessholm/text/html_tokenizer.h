// A lenient HTML tokenizer: one pass over a whole text, delivering start tags,
// end tags and text in document order. It never builds a tree, never balances
// or repairs elements and never fails, whatever bytes it is given.
//
// - "<" and an ASCII letter start a start tag; its name runs to white space,
//   "/" or ">" and is delivered in lower case. Attributes are read (quoted
//   values may hold ">") but not delivered. A tag closed by "/>" delivers its
//   start and at once its end.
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

#include <string_view>

namespace tessholm {

class HtmlEventHandler {
public:
    virtual ~HtmlEventHandler() = default;
    virtual void start_tag(std::string_view name) = 0;
    virtual void end_tag(std::string_view name) = 0;
    virtual void text(std::string_view chunk) = 0;
};

void tokenize_html(std::string_view html, HtmlEventHandler& handler);

}  // namespace tessholm
