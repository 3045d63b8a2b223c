/*
 * Turns the tokenizer's start tags, end tags and text into the flat node list of a PageTree. The
 * builder keeps a stack of open elements and a table of interned names that says how each name
 * behaves. A start tag first closes what it implies is over, then adds its node under the
 * innermost open element; closing an element fixes where its subtree ends. When a limit is reached
 * the tree stops growing, but JSON-LD is still collected. finish() has to come last, as it closes
 * what is still open and gives the tree away.
 */
#include "page_tree.h"

#include "content_hints.h"
#include "tessholm/text/ascii.h"
#include "tessholm/text/html_tokenizer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>
#include <utility>

namespace tessholm {
namespace {

// Names are compared exactly and the order of entries is free. The array size has to match the
// number of entries: too large a size would add entries with an empty name.
constexpr std::array<std::pair<std::string_view, PageTag>, 37> KNOWN_TAGS = {{
    {"a", PageTag::a},
    {"article", PageTag::article},
    {"aside", PageTag::aside},
    {"blockquote", PageTag::blockquote},
    {"body", PageTag::body},
    {"br", PageTag::br},
    {"dd", PageTag::dd},
    {"div", PageTag::div},
    {"dl", PageTag::dl},
    {"dt", PageTag::dt},
    {"figcaption", PageTag::figcaption},
    {"figure", PageTag::figure},
    {"footer", PageTag::footer},
    {"form", PageTag::form},
    {"h1", PageTag::h1},
    {"h2", PageTag::h2},
    {"h3", PageTag::h3},
    {"h4", PageTag::h4},
    {"h5", PageTag::h5},
    {"h6", PageTag::h6},
    {"header", PageTag::header},
    {"html", PageTag::html},
    {"img", PageTag::img},
    {"input", PageTag::input},
    {"li", PageTag::li},
    {"main", PageTag::main},
    {"nav", PageTag::nav},
    {"ol", PageTag::ol},
    {"p", PageTag::p},
    {"pre", PageTag::pre},
    {"section", PageTag::section},
    {"table", PageTag::table},
    {"td", PageTag::td},
    {"th", PageTag::th},
    {"title", PageTag::title},
    {"tr", PageTag::tr},
    {"ul", PageTag::ul},
}};

// Elements in which text flows on without a break.
constexpr std::array<std::string_view, 32> INLINE_NAMES = {
    "a",     "abbr", "b",      "bdi",    "bdo", "big",   "cite", "code", "data", "del", "dfn",
    "em",    "font", "i",      "ins",    "kbd", "label", "mark", "nobr", "q",    "s",   "samp",
    "small", "span", "strike", "strong", "sub", "sup",   "time", "tt",   "u",    "var",
};

// Elements that hold nothing.
constexpr std::array<std::string_view, 14> VOID_NAMES = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                                         "input", "link", "meta", "param", "source", "track", "wbr"};

// Elements whose content is no readable text, with everything inside them.
constexpr std::array<std::string_view, 11> TECHNICAL_NAMES = {
    "script", "style", "template", "svg", "math", "noscript", "select", "textarea", "button", "iframe", "object",
};

// Elements before which an open paragraph ends.
constexpr std::array<std::string_view, 27> PARAGRAPH_ENDERS = {
    "address",    "article", "aside",  "blockquote", "details", "dialog", "div", "dl",  "fieldset",
    "figcaption", "figure",  "footer", "form",       "h1",      "h2",     "h3",  "h4",  "h5",
    "h6",         "header",  "hr",     "main",       "nav",     "ol",     "p",   "pre", "section",
};

// A linear search is enough, because intern() asks once per distinct name and keeps the answer.
template <std::size_t N>
bool is_one_of(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Relies on h1 to h6 standing next to each other in PageTag.
bool is_heading(PageTag tag) { return tag >= PageTag::h1 && tag <= PageTag::h6; }

// What the builder needs to know of an element name, looked up once per name.
struct NameInfo {
    PageTag tag = PageTag::other;
    bool inline_element = false;
    bool void_element = false;
    bool technical = false;
    bool ends_paragraph = false;
    std::uint32_t open_count = 0;  // elements of this name open at present
};

// Between events open_ holds at least the document, so open_.back() is a valid parent. The entries
// of open_ are indexes into tree_.nodes, which stay good when that vector grows.
class PageTreeBuilder : public HtmlEventHandler {
public:
    explicit PageTreeBuilder(std::string_view html) {
        tree_.page = html;
        // Nodes keep offsets into the page in 32 bits. A page too long for that gets no nodes
        // beyond the document.
        tree_.complete = html.size() < std::numeric_limits<std::uint32_t>::max();
        // Reserved address space is only touched as the tree grows.
        tree_.nodes.reserve(std::min(html.size() / 8 + 1, MAX_PAGE_TREE_NODES));
        tree_.nodes.emplace_back();  // the document
        open_.push_back(0);
        // Has to be the first name interned: it gets id 0, which is the `name` the default-made
        // document node already carries.
        intern("#document");
        // Balances the decrement in close_top(), which would otherwise wrap the unsigned count
        // when the document is closed.
        ++names_info_[0].open_count;
        paragraph_name_ = intern("p");
    }

    PageTree finish() && {
        while (!open_.empty()) close_top();
        // Every element has its `end` by now. With open_ empty, no further event may be handled.
        return std::move(tree_);
    }

    void start_tag(std::string_view name, const HtmlAttributes& attributes) override {
        const std::uint32_t name_id = intern(name);
        // The reference holds only as long as no new name is interned, since that can move
        // names_info_.
        const NameInfo& info = names_info_[name_id];
        // Inside technical content only the nesting is tracked. For an svg with a style inside,
        // the depth goes 1, 2, 1, 0, and nodes are made again after the last end tag.
        if (technical_depth_ > 0) {
            if (info.technical) ++technical_depth_;
            return;
        }
        if (info.technical) {
            technical_depth_ = 1;
            // The type is searched for "ld+json" in any case, so parameters after it do no harm. A
            // script without a type does not count.
            reading_json_ld_ =
                name == "script" &&
                to_ascii_lower(attributes.value("type").value_or("")).find("ld+json") != std::string::npos;
            if (reading_json_ld_) tree_.json_ld.emplace_back();
            return;
        }
        // Tested after the technical part, so that JSON-LD further down the page is kept even when
        // the tree is full.
        if (!tree_.complete) return;
        const PageTag tag = info.tag;
        // Has to run before the depth test and before the parent is read, since it can shorten the
        // stack and so change both.
        close_implied_by(info);
        // The stack counts the document. An element beyond the limit is not pushed, so what it
        // holds lands in the innermost open element. Void elements never join the stack and are
        // still added.
        if (open_.size() >= MAX_PAGE_TREE_DEPTH && !info.void_element) return;

        PageNode node;
        node.tag = tag;
        node.name = name_id;
        node.inline_element = info.inline_element;
        node.parent = open_.back();
        node.hints = element_hints(tag, attributes);
        if (!add(node)) return;
        if (info.void_element) {
            // The subtree is the node alone: a void element at index 7 ends at 8.
            tree_.nodes.back().end = static_cast<std::uint32_t>(tree_.nodes.size());
            return;
        }
        open_.push_back(static_cast<std::uint32_t>(tree_.nodes.size() - 1));
        ++names_info_[name_id].open_count;
    }

    void end_tag(std::string_view name) override {
        const auto known = names_.find(std::string(name));
        // A name never interned cannot be open. Looking it up without interning keeps stray end
        // tags out of the table.
        if (known == names_.end()) return;
        const NameInfo& info = names_info_[known->second];
        if (technical_depth_ > 0) {
            if (info.technical && --technical_depth_ == 0) reading_json_ld_ = false;
            return;
        }
        // The count is zero for stray end tags and for void and technical names, which are never
        // pushed. Without this test close_through() would find no match and close everything down
        // to the document.
        if (info.open_count > 0) close_through(known->second);
    }

    void text(std::string_view chunk) override {
        if (technical_depth_ > 0) {
            // One script's text may come in several chunks, all joined to the entry its start tag
            // made.
            if (reading_json_ld_ && technical_depth_ == 1) tree_.json_ld.back().append(chunk);
            return;
        }
        if (!tree_.complete) return;
        // Only ASCII white space counts here, so a chunk holding a no-break space still becomes a
        // node.
        if (chunk.find_first_not_of(" \t\n\r\f") == std::string_view::npos) {
            space_pending_ = true;
            return;
        }
        PageNode node;
        node.tag = PageTag::text;
        node.inline_element = true;
        node.parent = open_.back();
        // The tokenizer hands over views into the page unless it decoded references.
        const bool in_page = chunk.data() >= tree_.page.data() && chunk.data() < tree_.page.data() + tree_.page.size();
        node.decoded_text = !in_page;
        // A decoded chunk begins where decoded_text ends now. With 10 bytes there and a chunk of
        // 5, it gets begin 10 and size 5, and the append below brings the text to 15. The offset
        // must therefore be taken before the append.
        node.text_begin =
            static_cast<std::uint32_t>(in_page ? chunk.data() - tree_.page.data() : tree_.decoded_text.size());
        node.text_size = static_cast<std::uint32_t>(chunk.size());
        if (!add(node)) return;
        tree_.nodes.back().end = static_cast<std::uint32_t>(tree_.nodes.size());
        if (!in_page) tree_.decoded_text.append(chunk);
    }

private:
    bool add(const PageNode& node) {
        // The second test keeps offsets into decoded_text within 32 bits. Once `complete` is
        // false, start_tag() and text() return before they get here, so the tree does not resume
        // after a gap.
        if (tree_.nodes.size() >= MAX_PAGE_TREE_NODES ||
            tree_.decoded_text.size() + node.text_size >= std::numeric_limits<std::uint32_t>::max()) {
            tree_.complete = false;
            return false;
        }
        tree_.nodes.push_back(node);
        tree_.nodes.back().space_before = space_pending_;
        space_pending_ = false;
        return true;
    }

    std::uint32_t intern(std::string_view name) {
        // The id is the number of names known before, which is also the index the new NameInfo
        // gets below. Both containers must grow together: "#document" is 0, "p" is 1, the next new
        // name 2.
        const auto [it, added] = names_.try_emplace(std::string(name), static_cast<std::uint32_t>(names_.size()));
        if (added) {
            const auto known = std::find_if(KNOWN_TAGS.begin(), KNOWN_TAGS.end(),
                                            [name](const auto& entry) { return entry.first == name; });
            NameInfo info;
            info.tag = known == KNOWN_TAGS.end() ? PageTag::other : known->second;
            info.inline_element = is_one_of(name, INLINE_NAMES);
            info.void_element = is_one_of(name, VOID_NAMES);
            info.technical = is_one_of(name, TECHNICAL_NAMES);
            info.ends_paragraph = is_one_of(name, PARAGRAPH_ENDERS);
            names_info_.push_back(info);
        }
        return it->second;
    }

    void close_top() {
        const std::uint32_t top = open_.back();
        // Nodes added while an element was open all lie inside it, so the current size is its end.
        // A div at 1 holding one text at 2 closes with end 3.
        tree_.nodes[top].end = static_cast<std::uint32_t>(tree_.nodes.size());
        --names_info_[tree_.nodes[top].name].open_count;
        open_.pop_back();
    }

    // Closes the innermost open element of that name and all opened inside it.
    void close_through(std::uint32_t name_id) {
        // Stops above the document, which only finish() closes.
        while (open_.size() > 1) {
            // Read before close_top() removes the entry.
            const bool last = tree_.nodes[open_.back()].name == name_id;
            close_top();
            if (last) return;
        }
    }

    // Closes an open element of one of `names` when it is found above the
    // first of `limits` (searching from the innermost element out).
    template <typename Names, typename Limits>
    void close_open(Names&& names, Limits&& limits) {
        // Runs from the innermost element down to index 1, leaving out the document: with 4 open,
        // i is 3, 2, 1.
        for (std::size_t i = open_.size(); i-- > 1;) {
            const PageTag open_tag = tree_.nodes[open_[i]].tag;
            if (names(open_tag)) {
                while (open_.size() > i) close_top();
                return;
            }
            // A limit met first means the match, if there is one, belongs to an outer structure.
            // Nothing is closed then.
            if (limits(open_tag)) return;
        }
    }

    void close_implied_by(const NameInfo& info) {
        const PageTag tag = info.tag;
        const auto in_table_cell = [](PageTag t) {
            return t == PageTag::td || t == PageTag::th || t == PageTag::table;
        };
        // The count spares a walk over the stack when no paragraph is open. Cells and tables are
        // limits, so a block inside a cell leaves a paragraph around the table open.
        if (info.ends_paragraph && names_info_[paragraph_name_].open_count > 0)
            close_open([](PageTag t) { return t == PageTag::p; }, in_table_cell);
        // In "ul li ul li" the search for the second li meets the inner ul first, so the outer
        // item stays open. In "ul li li" the first item is closed.
        if (tag == PageTag::li)
            close_open([](PageTag t) { return t == PageTag::li; },
                       [](PageTag t) { return t == PageTag::ul || t == PageTag::ol || t == PageTag::table; });
        if (tag == PageTag::dt || tag == PageTag::dd)
            close_open([](PageTag t) { return t == PageTag::dt || t == PageTag::dd; },
                       [](PageTag t) { return t == PageTag::dl || t == PageTag::table; });
        if (tag == PageTag::td || tag == PageTag::th)
            close_open([](PageTag t) { return t == PageTag::td || t == PageTag::th; },
                       [](PageTag t) { return t == PageTag::tr || t == PageTag::table; });
        // The row's open cell goes with it, as close_open() also closes what lies inside. The
        // table limit keeps a nested table's rows from ending the outer row.
        if (tag == PageTag::tr)
            close_open([](PageTag t) { return t == PageTag::tr; }, [](PageTag t) { return t == PageTag::table; });
        // Only a heading that is itself the innermost open element is closed. With a span still
        // open inside an h2, a new h3 nests there.
        if (is_heading(tag) && is_heading(tree_.nodes[open_.back()].tag)) close_top();
    }

    PageTree tree_;
    std::vector<std::uint32_t> open_;  // the open elements, outermost first
    std::unordered_map<std::string, std::uint32_t> names_;
    std::vector<NameInfo> names_info_;  // by interned name
    std::uint32_t paragraph_name_ = 0;
    // 0 outside technical content. While it is above 0, no nodes are made.
    std::size_t technical_depth_ = 0;
    bool reading_json_ld_ = false;
    bool space_pending_ = false;  // white space came since the last node
};

}  // namespace

PageTree build_page_tree(std::string_view html) {
    PageTreeBuilder builder(html);
    tokenize_html(html, builder);
    // finish() may only be called on an expiring builder, which is spent afterwards. An empty page
    // yields the document alone, with end 1.
    return std::move(builder).finish();
}

}  // namespace tessholm
