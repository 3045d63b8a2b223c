// A web page as a lenient tree of elements and text, built from the HTML
// tokenizer's events the way browsers nest the common cases: a paragraph
// ends where a block begins, list items, table cells and rows end their
// predecessors, void elements hold nothing, an end tag closes the nearest
// open element of its name and everything opened inside it, a stray end tag
// is ignored. Technical content (scripts, styles, templates, svg, noscript,
// controls) makes no nodes; the JSON-LD scripts are kept as text. Text of
// white space alone makes no node either: the next node notes it.
//
// Nodes are stored in document order: a node's subtree is the range from
// the node up to its `end`. The tree stops growing at MAX_PAGE_TREE_NODES
// nodes (and is then `complete` no longer); elements nested deeper than
// MAX_PAGE_TREE_DEPTH join their parent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

// The elements the article search tells apart; all others are `other`.
enum class PageTag : std::uint8_t {
    text,
    other,
    a,
    article,
    aside,
    blockquote,
    body,
    br,
    dd,
    div,
    dl,
    dt,
    figcaption,
    figure,
    footer,
    form,
    h1,
    h2,
    h3,
    h4,
    h5,
    h6,
    header,
    html,
    img,
    input,
    li,
    main,
    nav,
    ol,
    p,
    pre,
    section,
    table,
    td,
    th,
    title,
    tr,
    ul,
};

// What the attributes of an element say about its role on the page.
struct ElementHints {
    int class_weight = 0;        // +25/-25 for each of class and id that names content or clutter
    bool unlikely = false;       // class or id names clutter (menus, comments, sharing …) and nothing of content
    bool hidden = false;         // hidden, aria-hidden, display:none, a role of navigation or dialog
    bool article_body = false;   // itemprop="articleBody"
    std::size_t class_hash = 0;  // of the class attribute as written; 0 without one
};

struct PageNode {
    PageTag tag = PageTag::other;
    bool inline_element = false;  // text flows through it without a break
    std::uint32_t name = 0;       // the element's name, interned
    std::uint32_t parent = 0;     // the root is its own parent
    std::uint32_t end = 0;        // one past the last node of the subtree
    bool decoded_text = false;    // the chunk lies in PageTree::decoded_text, else in the page
    bool space_before = false;    // white space alone stood between it and what came before
    std::uint32_t text_begin = 0;
    std::uint32_t text_size = 0;  // a text node's chunk
    ElementHints hints;
};

inline constexpr std::size_t MAX_PAGE_TREE_NODES = 400'000;
inline constexpr std::size_t MAX_PAGE_TREE_DEPTH = 400;

// Refers to the page's text, which must outlive it.
struct PageTree {
    std::string_view page;
    std::vector<PageNode> nodes;       // nodes[0] is the document, the root
    std::string decoded_text;          // the chunks that held character references, decoded
    std::vector<std::string> json_ld;  // the text of each application/ld+json script
    bool complete = true;

    std::string_view chunk(const PageNode& node) const {
        return (node.decoded_text ? std::string_view(decoded_text) : page).substr(node.text_begin, node.text_size);
    }
};

// Builds the tree of a page's text (UTF-8).
PageTree build_page_tree(std::string_view html);

}  // namespace tessholm
