// A feed document as the item rules see it: the items and the elements inside
// them that play a role for an item field, in document order, each with its
// text content. Everything outside items is read (it must be well-formed) but
// not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

// What an element is for, by its lower-cased local name.
enum class FeedRole : std::uint8_t {
    item,     // item, entry
    title,    // title
    link,     // link
    summary,  // description, summary, content, encoded
    source,   // source, author, creator
    date,     // pubdate, published, updated, date, created
};

struct FeedElement {
    FeedRole role;
    std::size_t subtree_end;  // index in FeedDocument::elements after the last kept descendant
    std::size_t text_begin;   // the text content: all character data inside the element,
    std::size_t text_end;     // descendants included, as a range of FeedDocument::text
    std::size_t href_begin;   // the attribute "href" (without namespace) of a link
    std::size_t href_end;     // element, as a range of FeedDocument::hrefs; empty if absent
};

struct FeedDocument {
    // Items, wherever they stand, and the role elements inside them, in
    // document order (an element before its descendants).
    std::vector<FeedElement> elements;
    // The character data inside items, in document order, as UTF-8. An
    // element's text content is one contiguous range of it.
    std::string text;
    std::string hrefs;

    std::string_view text_of(const FeedElement& element) const {
        return std::string_view(text).substr(element.text_begin, element.text_end - element.text_begin);
    }
    std::string_view href_of(const FeedElement& element) const {
        return std::string_view(hrefs).substr(element.href_begin, element.href_end - element.href_begin);
    }
};

// Reads the bytes as one XML 1.0 document with namespaces (encoding from the
// byte-order mark or the declaration, UTF-8 without either). Throws FeedError
// with the German reason, line and column when the document is not
// well-formed, names an undeclared or external entity, or its encoding cannot
// be read.
FeedDocument read_feed_document(std::string_view bytes);

}  // namespace tessholm
