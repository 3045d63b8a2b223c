/*
 * Splits HTML into start tag, end tag and text events in one forward pass, without building a tree
 * or pairing tags. A loop delivers the text before the next "<", then a reader chosen by the
 * character after it consumes the markup and returns where to resume. Attributes are walked once
 * to find the end of the tag and parsed again from the raw markup when the handler asks for them.
 * Names and text reach the handler as views of the input or of reused buffers, so a handler that
 * keeps them must copy them.
 */
#include "tessholm/text/html_tokenizer.h"

#include <cstddef>
#include <string>

#include "tessholm/text/ascii.h"
#include "tessholm/text/html_character_references.h"

namespace tessholm {
namespace {

// Equal to npos, so it can never be mistaken for a real position in the input.
constexpr std::size_t UNFINISHED = std::string_view::npos;

// White space inside markup, as HTML defines it.
bool is_markup_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool ends_tag_name(char c) { return is_markup_white_space(c) || c == '/' || c == '>'; }

bool ends_attribute_name(char c) { return ends_tag_name(c) || c == '='; }

// The position after the ">" at `gt`, or UNFINISHED when there is none.
std::size_t after(std::size_t gt) { return gt == std::string_view::npos ? UNFINISHED : gt + 1; }

std::size_t skip_markup_white_space(std::string_view html, std::size_t pos) {
    while (pos < html.size() && is_markup_white_space(html[pos])) ++pos;
    return pos;
}

// Both members are views into the markup being read and are valid only as long as it is.
struct AttributeSpan {
    std::string_view name;
    std::string_view value;  // raw, without quotes
};

// `pos` is at the first character of an attribute name (which may be "=").
// Returns the position after the attribute, or UNFINISHED.
std::size_t read_attribute(std::string_view html, std::size_t pos, AttributeSpan& attribute) {
    // The first character is taken unchecked, so a leading "=" becomes part of the name ("=a=b"
    // gives "=a" with value "b") and each call moves forward at least one character.
    const std::size_t name_start = pos++;
    while (pos < html.size() && !ends_attribute_name(html[pos])) ++pos;
    attribute = {html.substr(name_start, pos - name_start), {}};
    pos = skip_markup_white_space(html, pos);
    // An attribute without "=" keeps its empty value. The white space after the name is already
    // consumed here, since "a = b" is one attribute.
    if (pos >= html.size() || html[pos] != '=') return pos;
    pos = skip_markup_white_space(html, pos + 1);
    if (pos >= html.size()) return UNFINISHED;
    const char quote = html[pos];
    if (quote == '"' || quote == '\'') {
        // Inside quotes only the same quote ends the value, so title="a>b" does not end the tag at
        // its inner ">".
        const std::size_t close = html.find(quote, pos + 1);
        if (close == std::string_view::npos) return UNFINISHED;
        attribute.value = html.substr(pos + 1, close - pos - 1);
        return close + 1;
    }
    // A slash does not end an unquoted value: in <a href=x/> the value is "x/" and the tag does
    // not count as self-closing.
    const std::size_t value_start = pos;
    while (pos < html.size() && !is_markup_white_space(html[pos]) && html[pos] != '>') ++pos;
    attribute.value = html.substr(value_start, pos - value_start);
    return pos;
}

// Walks a start tag's markup after its name: calls `found` for each
// attribute and returns the position of the closing ">" (of "/>" when
// `self_closing` is set), or UNFINISHED.
template <typename Found>
std::size_t read_attributes(std::string_view html, std::size_t pos, bool& self_closing, Found&& found) {
    self_closing = false;
    while (pos < html.size()) {
        const char c = html[pos];
        if (c == '>') return pos;
        if (c == '/') {
            if (pos + 1 < html.size() && html[pos + 1] == '>') {
                self_closing = true;
                return pos;
            }
            // A slash not directly followed by ">" merely separates attributes, as white space
            // does.
            ++pos;
        } else if (is_markup_white_space(c)) {
            ++pos;
        } else {
            AttributeSpan attribute;
            pos = read_attribute(html, pos, attribute);
            if (pos == UNFINISHED) return UNFINISHED;
            // A true result from the callback stops the walk early; the position returned is then
            // the one after that attribute, not that of the closing ">".
            if (found(attribute)) return pos;
        }
    }
    return UNFINISHED;
}

class Tokenizer {
public:
    Tokenizer(std::string_view html, HtmlEventHandler& handler) : html_(html), handler_(handler) {}

    void run() {
        std::size_t pos = 0;
        while (pos < html_.size()) {
            const std::size_t open = html_.find('<', pos);
            if (open == std::string_view::npos) {
                deliver_text(html_.substr(pos));
                return;
            }
            deliver_text(html_.substr(pos, open - pos));
            // Each reader returns a position beyond the "<" it was given, which guarantees that
            // the loop ends.
            pos = read_markup(open);
            // Unfinished markup is dropped with all that follows it: "a<b" delivers the text "a"
            // and nothing more.
            if (pos == UNFINISHED) return;
        }
    }

private:
    // Each reader gets the position of a "<" and returns the position after
    // the markup it read, or UNFINISHED when the markup runs to the end.

    std::size_t read_markup(std::size_t open) {
        const std::size_t next = open + 1;
        if (next < html_.size()) {
            const char c = html_[next];
            if (is_ascii_letter(c)) return read_start_tag(open);
            if (c == '/') return read_end_tag(open);
            if (c == '!') return read_declaration(open);
            if (c == '?') return after(html_.find('>', next));  // processing instruction
        }
        // The "<" goes out as a text event of its own, so "a < b" arrives as "a ", "<" and " b"; a
        // handler must be ready to join pieces.
        handler_.text("<");  // begins no markup
        return next;
    }

    std::size_t read_start_tag(std::size_t open) {
        std::size_t pos = open + 1;
        while (pos < html_.size() && !ends_tag_name(html_[pos])) ++pos;
        if (pos == html_.size()) return UNFINISHED;
        const std::string_view name = lower_case_name(html_.substr(open + 1, pos - open - 1));
        bool self_closing = false;
        // This walk only looks for the end of the tag, honouring quotes. It comes before any
        // event, so an unfinished tag is never reported.
        const std::size_t close = read_attributes(html_, pos, self_closing, [](const AttributeSpan&) { return false; });
        if (close == UNFINISHED) return UNFINISHED;
        // For "/>" the position found is that of the slash, so two characters are skipped: in
        // "<br/>" it is 3 and reading resumes at 5.
        const std::size_t end = close + (self_closing ? 2 : 1);
        handler_.start_tag(name, HtmlAttributes(html_.substr(pos, close - pos)));
        // A self-closing tag reports its end at once and returns before the raw text check, so
        // "<script/>" does not swallow the text after it.
        if (self_closing) {
            handler_.end_tag(name);
            return end;
        }
        if (name == "script" || name == "style") return read_raw_text(end, name);
        return end;
    }

    // This member hides the free function of the same name, so the call must stay qualified.
    std::size_t skip_markup_white_space(std::size_t pos) const { return tessholm::skip_markup_white_space(html_, pos); }

    // Raw text from `pos` up to the element's own end tag, or to the end.
    std::size_t read_raw_text(std::size_t pos, std::string_view name) {
        std::size_t search = pos;
        while (true) {
            const std::size_t open = html_.find("</", search);
            // With no end tag the rest of the input is text, and no end tag event is sent.
            if (open == std::string_view::npos) {
                deliver_raw_text(html_.substr(pos));
                return html_.size();
            }
            const std::size_t name_start = open + 2;
            if (equals_ignoring_ascii_case(html_.substr(name_start, name.size()), name)) {
                const std::size_t gt = skip_markup_white_space(name_start + name.size());
                // The name must be followed by ">" with at most white space between, so
                // "</scripts>" remains part of a script's text.
                if (gt < html_.size() && html_[gt] == '>') {
                    deliver_raw_text(html_.substr(pos, open - pos));
                    handler_.end_tag(name);
                    return gt + 1;
                }
            }
            search = name_start;
        }
    }

    std::size_t read_end_tag(std::size_t open) {
        const std::size_t name_start = open + 2;
        if (name_start >= html_.size()) return UNFINISHED;
        if (html_[name_start] == '>') return name_start + 1;  // "</>" is nothing
        // Without a letter after "</", as in "</3>", everything up to the next ">" is skipped
        // without an event.
        if (!is_ascii_letter(html_[name_start])) return after(html_.find('>', name_start));
        std::size_t name_end = name_start;
        while (name_end < html_.size() && !ends_tag_name(html_[name_end])) ++name_end;
        // Whatever stands between the name and the ">" is ignored.
        const std::size_t gt = html_.find('>', name_end);
        if (gt == std::string_view::npos) return UNFINISHED;
        handler_.end_tag(lower_case_name(html_.substr(name_start, name_end - name_start)));
        return gt + 1;
    }

    // "<!": a comment, a marked section, or a declaration up to ">".
    std::size_t read_declaration(std::size_t open) {
        const std::size_t pos = open + 2;
        const std::string_view rest = html_.substr(pos);
        // The comment test must come before the general case, which would end at the first ">"
        // even inside a comment.
        if (rest.starts_with("--")) return read_comment(pos + 2);
        if (rest.starts_with("[")) return read_marked_section(pos + 1);
        return after(html_.find('>', pos));
    }

    // `pos` is after "<!--". Ends at "-->" or "--!>"; "<!-->" and "<!--->" are
    // empty comments.
    std::size_t read_comment(std::size_t pos) {
        const std::string_view rest = html_.substr(pos);
        if (rest.starts_with(">")) return pos + 1;
        if (rest.starts_with("->")) return pos + 2;
        std::size_t search = pos;
        while (true) {
            const std::size_t dashes = html_.find("--", search);
            if (dashes == std::string_view::npos) return UNFINISHED;
            const std::string_view tail = html_.substr(dashes + 2);
            if (tail.starts_with(">")) return dashes + 3;
            if (tail.starts_with("!>")) return dashes + 4;
            // Advancing by one dash instead of two lets overlapping pairs match: in "<!--a--->"
            // the pair at 5 is followed by "->", but the pair at 6 is followed by ">" and ends the
            // comment at 9.
            search = dashes + 1;
        }
    }

    // `pos` is after "<![". Conditional sections ("<![if ...]>", "<![endif]>")
    // end at "]>", all others (CDATA among them) at "]]>".
    std::size_t read_marked_section(std::size_t pos) {
        std::size_t keyword_end = pos;
        while (keyword_end < html_.size() && is_ascii_letter(html_[keyword_end])) ++keyword_end;
        const std::string_view keyword = html_.substr(pos, keyword_end - pos);
        const bool conditional = equals_ignoring_ascii_case(keyword, "if") ||
                                 equals_ignoring_ascii_case(keyword, "else") ||
                                 equals_ignoring_ascii_case(keyword, "endif");
        if (!conditional) {
            // The content of such a section, CDATA text included, is skipped without an event.
            const std::size_t close = html_.find("]]>", keyword_end);
            return close == std::string_view::npos ? UNFINISHED : close + 3;
        }
        std::size_t search = keyword_end;
        while (true) {
            const std::size_t bracket = html_.find(']', search);
            if (bracket == std::string_view::npos) return UNFINISHED;
            const std::size_t gt = skip_markup_white_space(bracket + 1);
            if (gt < html_.size() && html_[gt] == '>') return gt + 1;
            // A bracket within the condition does not end the section: in "<![if a[1]]>" the first
            // "]" is followed by another, and only the second by ">".
            search = bracket + 1;
        }
    }

    // Returns the input itself when it has no upper-case letter, which saves a copy; otherwise a
    // view of name_buffer_, which the next call needing the buffer overwrites.
    std::string_view lower_case_name(std::string_view name) {
        bool has_upper = false;
        for (const char c : name) has_upper = has_upper || is_ascii_upper(c);
        if (!has_upper) return name;
        name_buffer_.assign(name);
        for (char& c : name_buffer_) c = ascii_lower(c);
        return name_buffer_;
    }

    void deliver_text(std::string_view chunk) {
        if (chunk.empty()) return;
        if (chunk.find('&') == std::string_view::npos) {
            handler_.text(chunk);
            return;
        }
        // Clearing is needed because the decoder appends. The buffer is shared by all text events,
        // so each decoded chunk replaces the one before.
        text_buffer_.clear();
        append_decoded_character_references(chunk, text_buffer_);
        handler_.text(text_buffer_);
    }

    void deliver_raw_text(std::string_view chunk) {
        if (!chunk.empty()) handler_.text(chunk);
    }

    std::string_view html_;
    HtmlEventHandler& handler_;
    std::string name_buffer_;  // a lower-cased tag name
    std::string text_buffer_;  // a text chunk with its references decoded
};

}  // namespace

// The first attribute with a matching name wins if it is repeated. An absent attribute gives no
// value, while one written without "=" gives an empty string.
std::optional<std::string> HtmlAttributes::value(std::string_view name) const {
    std::optional<std::string> result;
    bool self_closing = false;
    read_attributes(markup_, 0, self_closing, [&](const AttributeSpan& attribute) {
        if (!equals_ignoring_ascii_case(attribute.name, name)) return false;
        result = decode_character_references(attribute.value);
        return true;
    });
    return result;
}

// Names keep their written case and values their undecoded references, unlike the result of
// value(); repeated attributes are each visited, in source order.
void HtmlAttributes::for_each(const std::function<void(std::string_view, std::string_view)>& visit) const {
    bool self_closing = false;
    read_attributes(markup_, 0, self_closing, [&](const AttributeSpan& attribute) {
        visit(attribute.name, attribute.value);
        return false;
    });
}

void tokenize_html(std::string_view html, HtmlEventHandler& handler) { Tokenizer(html, handler).run(); }

}  // namespace tessholm
