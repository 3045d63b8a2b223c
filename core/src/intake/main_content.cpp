#include "main_content.h"

#include "content_hints.h"
#include "tessholm/intake/article_page.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tessholm {
namespace {

// Paragraphs shorter than this (characters) are no evidence of an article.
constexpr std::uint32_t MIN_PARAGRAPH_CHARACTERS = 25;
// Lines shorter than this (characters) are dropped when their class names clutter.
constexpr std::uint32_t SHORT_LINE_CHARACTERS = 140;
// Containers that get a paragraph's score: its parent whole, its
// grandparent half, the next ones a third of it by level.
constexpr int SCORED_ANCESTOR_LEVELS = 5;

// What the text below a node is made of; removed nodes count nothing.
struct NodeFacts {
    std::uint32_t characters = 0;
    std::uint32_t link_characters = 0;
    std::uint32_t commas = 0;
    std::uint32_t own_characters = 0;  // outside any block element below the node
    std::uint32_t own_commas = 0;
    std::uint32_t paragraphs = 0;  // p, and div without blocks inside
    std::uint32_t images = 0;
    std::uint32_t list_items = 0;
    std::uint32_t inputs = 0;
    std::uint32_t list_characters = 0;     // inside ul and ol
    std::uint32_t heading_characters = 0;  // inside h1 to h6
    double score = 0;
    bool has_block_child = false;
    bool candidate = false;
    bool removed = false;
};

bool is_heading(PageTag tag) { return tag >= PageTag::h1 && tag <= PageTag::h6; }
bool is_list(PageTag tag) { return tag == PageTag::ul || tag == PageTag::ol; }

// Elements that hold no article text wherever they stand.
bool is_clutter_element(PageTag tag) {
    return tag == PageTag::nav || tag == PageTag::aside || tag == PageTag::footer || tag == PageTag::header ||
           tag == PageTag::title || tag == PageTag::figcaption;
}

// How strictly the search reads the page. A page whose article it misses
// with all rules is searched again with fewer: class names mislead now and
// then ("PageBuilder-pageRow" names no pager).
struct SearchRules {
    bool drop_unlikely = true;       // leave out elements whose class names clutter
    bool weigh_classes = true;       // let class and id hints weigh on scores
    bool drop_clutter_boxes = true;  // leave out link lists, forms and galleries inside the article
};

constexpr std::array<SearchRules, 4> RULES_IN_TURN = {{
    {true, true, true},
    {false, true, true},
    {false, false, true},
    {false, false, false},
}};

int class_weight(const PageNode& node, const SearchRules& rules) {
    return rules.weigh_classes ? node.hints.class_weight : 0;
}

// The score a container starts from, by its element.
double base_score(const PageNode& node, const SearchRules& rules) {
    double score = class_weight(node, rules);
    switch (node.tag) {
        case PageTag::div: return score + 5;
        case PageTag::pre:
        case PageTag::td:
        case PageTag::blockquote: return score + 3;
        case PageTag::ol:
        case PageTag::ul:
        case PageTag::dl:
        case PageTag::dd:
        case PageTag::dt:
        case PageTag::li:
        case PageTag::form: return score - 3;
        case PageTag::h1:
        case PageTag::h2:
        case PageTag::h3:
        case PageTag::h4:
        case PageTag::h5:
        case PageTag::h6:
        case PageTag::th: return score - 5;
        default: return score;
    }
}

// Elements whose own text is scored as a paragraph.
bool is_paragraph_like(PageTag tag) {
    return tag != PageTag::li && tag != PageTag::a && tag != PageTag::h1 && tag != PageTag::th && tag != PageTag::dt &&
           tag != PageTag::text && tag != PageTag::body && tag != PageTag::html;
}

// Characters other than white space and control characters; written
// without branches so that the compiler can count many bytes at a time.
std::uint32_t character_count(std::string_view chunk, std::uint32_t& commas) {
    std::uint32_t count = 0;
    std::uint32_t comma_count = 0;
    for (const char c : chunk) {
        const auto byte = static_cast<unsigned char>(c);
        comma_count += byte == ',';
        count += (byte > ' ') & ((byte & 0xC0) != 0x80);
    }
    commas += comma_count;
    return count;
}

class ArticleSearch {
public:
    ArticleSearch(const PageTree& tree, const SearchRules& rules)
        : tree_(tree), rules_(rules), facts_(tree.nodes.size()) {}

    std::string run() {
        mark_removed();
        count_text();
        score_paragraphs();
        const std::uint32_t top = top_candidate();
        if (top == 0) return {};
        std::string text;
        for (const std::uint32_t part : article_parts(top)) {
            mark_clutter_inside(part);
            append_text(part, text);
        }
        // The tree holds text with its references decoded: "&amp;lt;" stays "&lt;".
        clean_decoded_text(text);
        return text;
    }

private:
    const PageNode& node(std::uint32_t i) const { return tree_.nodes[i]; }

    void mark_removed() {
        for (std::uint32_t i = 1; i < tree_.nodes.size(); ++i) {
            const PageNode& n = node(i);
            facts_[i].removed = facts_[n.parent].removed || is_clutter_element(n.tag) || n.hints.hidden ||
                                (rules_.drop_unlikely && n.hints.unlikely);
        }
    }

    // Bottom-up: children come after their parents, so one backward pass
    // hands every node's counts to its parent.
    void count_text() {
        for (std::uint32_t i = static_cast<std::uint32_t>(tree_.nodes.size()); i-- > 1;) {
            NodeFacts& f = facts_[i];
            if (f.removed) continue;
            const PageNode& n = node(i);
            if (n.tag == PageTag::text) {
                f.characters = character_count(tree_.chunk(n), f.commas);
                f.own_characters = f.characters;
                f.own_commas = f.commas;
            }
            if (n.tag == PageTag::a) f.link_characters = f.characters;
            // A div of text alone reads as a paragraph.
            if (n.tag == PageTag::p || (n.tag == PageTag::div && !f.has_block_child)) ++f.paragraphs;
            if (n.tag == PageTag::img) ++f.images;
            if (n.tag == PageTag::li) ++f.list_items;
            if (n.tag == PageTag::input) ++f.inputs;
            if (is_list(n.tag)) f.list_characters = f.characters;
            if (is_heading(n.tag)) f.heading_characters = f.characters;

            NodeFacts& p = facts_[n.parent];
            if (!n.inline_element) p.has_block_child = true;
            p.characters += f.characters;
            p.link_characters += f.link_characters;
            p.commas += f.commas;
            if (n.inline_element) {
                p.own_characters += f.own_characters;
                p.own_commas += f.own_commas;
            }
            p.paragraphs += f.paragraphs;
            p.images += f.images;
            p.list_items += f.list_items;
            p.inputs += f.inputs;
            p.list_characters += f.list_characters;
            p.heading_characters += f.heading_characters;
        }
    }

    double link_density(std::uint32_t i) const {
        const NodeFacts& f = facts_[i];
        return f.characters == 0 ? 0.0 : static_cast<double>(f.link_characters) / f.characters;
    }

    void score_paragraphs() {
        for (std::uint32_t i = 1; i < tree_.nodes.size(); ++i) {
            const NodeFacts& f = facts_[i];
            const PageNode& n = node(i);
            if (f.removed || n.inline_element || !is_paragraph_like(n.tag) ||
                f.own_characters < MIN_PARAGRAPH_CHARACTERS)
                continue;
            const double score = 1.0 + f.own_commas + std::min(f.own_characters / 100, 3u);
            // Text that stands beside blocks in an element makes the element
            // its container; a paragraph of its own belongs to its parent.
            const bool mixed = f.characters > f.own_characters;
            std::uint32_t container = mixed ? i : n.parent;
            for (int level = 0; level < SCORED_ANCESTOR_LEVELS && container != 0; ++level) {
                NodeFacts& c = facts_[container];
                if (!c.candidate) {
                    c.candidate = true;
                    c.score = base_score(node(container), rules_);
                }
                c.score += level == 0 ? score : level == 1 ? score / 2 : score / (level * 3);
                container = node(container).parent;
            }
        }
    }

    double final_score(std::uint32_t i) const { return facts_[i].score * (1.0 - link_density(i)); }

    // The container with the best score; 0 (the document) when there is none.
    std::uint32_t top_candidate() const {
        std::uint32_t top = 0;
        for (std::uint32_t i = 1; i < tree_.nodes.size(); ++i)
            if (facts_[i].candidate && (top == 0 || final_score(i) > final_score(top))) top = i;
        return top;
    }

    // The top container and those of its siblings that look like more of the article.
    std::vector<std::uint32_t> article_parts(std::uint32_t top) const {
        const std::uint32_t parent = node(top).parent;
        if (parent == 0) return {top};
        const double threshold = std::max(10.0, final_score(top) * 0.2);
        std::vector<std::uint32_t> parts;
        for (std::uint32_t child = parent + 1; child < node(parent).end; child = node(child).end) {
            if (child == top) {
                parts.push_back(child);
                continue;
            }
            if (facts_[child].removed) continue;
            const NodeFacts& f = facts_[child];
            // A sibling of the same class is likely another part of the article.
            const std::size_t top_class = node(top).hints.class_hash;
            const double bonus =
                top_class != 0 && node(child).hints.class_hash == top_class ? final_score(top) * 0.2 : 0.0;
            bool keep = f.candidate && final_score(child) + bonus >= threshold;
            if (!keep && node(child).tag == PageTag::p) {
                const double density = link_density(child);
                keep = (f.characters > 80 && density < 0.25) ||
                       (f.characters > 0 && density == 0 && f.characters <= 80 && ends_sentence(child));
            }
            if (keep) parts.push_back(child);
        }
        return parts;
    }

    bool ends_sentence(std::uint32_t i) const {
        for (std::uint32_t k = node(i).end; k-- > i;) {
            if (node(k).tag != PageTag::text) continue;
            const std::string_view chunk = tree_.chunk(node(k));
            const std::size_t last = chunk.find_last_not_of(" \t\r\n");
            if (last == std::string_view::npos) continue;
            return chunk[last] == '.';
        }
        return false;
    }

    // Boxes inside the article that look like clutter: link lists, forms,
    // image galleries, share and teaser boxes.
    void mark_clutter_inside(std::uint32_t part) {
        for (std::uint32_t i = part + 1; i < node(part).end; ++i) {
            NodeFacts& f = facts_[i];
            if (f.removed) {
                i = node(i).end - 1;
                continue;
            }
            if (node(i).tag == PageTag::h1 || (rules_.drop_clutter_boxes && looks_like_clutter(i))) {
                f.removed = true;
                i = node(i).end - 1;
            }
        }
    }

    bool looks_like_clutter(std::uint32_t i) const {
        const PageNode& n = node(i);
        const NodeFacts& f = facts_[i];
        const int weight = class_weight(n, rules_);
        // A short line whose class names clutter: a byline, a share or tag line.
        if (!n.inline_element && weight < 0 && f.characters < SHORT_LINE_CHARACTERS) return true;
        const bool judged = n.tag == PageTag::form || n.tag == PageTag::table || is_list(n.tag) ||
                            n.tag == PageTag::div || n.tag == PageTag::section;
        if (!judged) return false;
        if (weight + (f.candidate ? f.score : 0.0) < 0) return true;
        if (f.commas >= 10) return false;
        const bool list = is_list(n.tag) || (f.characters > 0 && f.list_characters > 0.9 * f.characters);
        const double density = link_density(i);
        const double heading_density =
            f.characters == 0 ? 0.0 : static_cast<double>(f.heading_characters) / f.characters;
        if (f.images > 1 && static_cast<double>(f.paragraphs) / f.images < 0.5) return true;
        if (!list && f.list_items > f.paragraphs + 100) return true;
        if (f.inputs > f.paragraphs / 3) return true;
        if (!list && heading_density < 0.9 && f.characters < MIN_PARAGRAPH_CHARACTERS &&
            (f.images == 0 || f.images > 2))
            return true;
        if (!list && weight < 25 && density > 0.2) return true;
        if (weight >= 25 && density > 0.5) return true;
        return false;
    }

    // The text of the subtree, blocks apart, removed nodes left out.
    void append_text(std::uint32_t root, std::string& out) const {
        out.reserve(out.size() + facts_[root].characters + facts_[root].characters / 4);
        std::vector<std::uint32_t> open_blocks;
        for (std::uint32_t i = root; i < node(root).end; ++i) {
            while (!open_blocks.empty() && node(open_blocks.back()).end <= i) {
                out.push_back(' ');
                open_blocks.pop_back();
            }
            const PageNode& n = node(i);
            if (n.space_before) out.push_back(' ');
            if (facts_[i].removed) {
                i = n.end - 1;
                out.push_back(' ');
                continue;
            }
            if (n.tag == PageTag::text) {
                out.append(tree_.chunk(n));
            } else if (!n.inline_element) {
                out.push_back(' ');
                open_blocks.push_back(i);
            }
        }
        out.push_back(' ');
    }

    const PageTree& tree_;
    const SearchRules rules_;
    std::vector<NodeFacts> facts_;
};

}  // namespace

std::string main_content_text(const PageTree& tree) {
    std::string longest;
    for (const SearchRules& rules : RULES_IN_TURN) {
        std::string text = ArticleSearch(tree, rules).run();
        // Text too short to stand for an article makes the search try again with fewer rules.
        if (holds_an_article(text)) return text;
        if (text.size() > longest.size()) longest = std::move(text);
    }
    return longest;
}

bool holds_an_article(std::string_view cleaned_text) {
    // A character takes at most four bytes.
    return cleaned_text.size() >= 4 * USEFUL_TEXT_MIN_CHARACTERS ||
           code_point_count(cleaned_text) >= USEFUL_TEXT_MIN_CHARACTERS;
}

std::string page_tree_title(const PageTree& tree) {
    std::string title;
    for (std::uint32_t i = 0; i < tree.nodes.size(); ++i) {
        if (tree.nodes[i].tag != PageTag::title) continue;
        for (std::uint32_t k = i + 1; k < tree.nodes[i].end; ++k)
            if (tree.nodes[k].tag == PageTag::text) title.append(tree.chunk(tree.nodes[k])).push_back(' ');
        i = tree.nodes[i].end - 1;
    }
    return clean_text(title);
}

}  // namespace tessholm
