// The handler that collects the readable text of a page from the HTML
// tokenizer's events: all text outside navigation and technical elements,
// the page title included unless asked not to, and the title's text on its own.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "tessholm/text/html_tokenizer.h"

namespace tessholm {

// Text chunks in document order, kept as one text with a blank between
// neighbours: the only form in which they are used, and one that stays
// small when a page breaks into millions of tiny chunks.
class TextParts {
public:
    void push_back(std::string_view chunk);
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const std::string& joined() const { return joined_; }

private:
    std::string joined_;
    std::size_t count_ = 0;
};

// Serves one document; make a new one for every page or summary.
class ArticleTextParser : public HtmlEventHandler {
public:
    // Elements whose content is skipped with everything nested inside them.
    static constexpr std::array<std::string_view, 8> SKIP_TAGS = {"nav",   "svg",    "form",   "aside",
                                                                  "style", "footer", "script", "noscript"};

    void start_tag(std::string_view name, const HtmlAttributes& attributes) override;
    void end_tag(std::string_view name) override;
    void text(std::string_view chunk) override;

    bool title_in_text = true;   // whether the title's chunks are part of the text
    TextParts parts;             // every chunk outside skipped elements, the title's when asked
    std::size_t skip_depth = 0;  // skipped elements open at present
    TextParts title_parts;       // chunks seen while a title element is open
    bool in_title = false;
};

}  // namespace tessholm
