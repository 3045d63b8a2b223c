/*
 * Splits a headline into runs of bold, italic or plain type by walking it once and looking up a
 * small table of tags at each "<". title_runs() does the parsing; plain_title() joins its runs
 * again, so the plain text and the styled text cannot differ.
 */
#include "parts/title_markup.h"

#include <algorithm>
#include <array>

namespace tessholm {
namespace {

enum class Emphasis { bold, italic };

struct TitleTag {
    QStringView text;
    Emphasis emphasis;
    bool opens;
};

constexpr std::array<TitleTag, 8> TITLE_TAGS{{
    {u"<b>", Emphasis::bold, true},
    {u"</b>", Emphasis::bold, false},
    {u"<strong>", Emphasis::bold, true},
    {u"</strong>", Emphasis::bold, false},
    {u"<i>", Emphasis::italic, true},
    {u"</i>", Emphasis::italic, false},
    {u"<em>", Emphasis::italic, true},
    {u"</em>", Emphasis::italic, false},
}};

// The tag that starts at this position, if any.
const TitleTag* tag_at(QStringView title, qsizetype position) {
    // The table texts include the closing ">", so "<br>" or "<b class=x>" matches nothing and
    // stays text, and the order of the table does not matter.
    for (const TitleTag& tag : TITLE_TAGS)
        if (title.mid(position).startsWith(tag.text, Qt::CaseInsensitive)) return &tag;
    return nullptr;
}

}  // namespace

std::vector<TitleRun> title_runs(QStringView title) {
    std::vector<TitleRun> runs;
    // Open counts, so that a stray end tag or a nested pair does no harm.
    int bold = 0, italic = 0;
    TitleRun current;
    for (qsizetype position = 0; position < title.size();) {
        const TitleTag* tag = title[position] == QLatin1Char('<') ? tag_at(title, position) : nullptr;
        if (tag == nullptr) {
            current.text += title[position++];
            continue;
        }
        position += tag->text.size();
        int& depth = tag->emphasis == Emphasis::bold ? bold : italic;
        depth = tag->opens ? depth + 1 : std::max(0, depth - 1);
        // The type stays the same after a stray end tag or inside a nested pair, so the run goes
        // on: "<b>a<strong>b</strong>c</b>" counts 1, 2, 1, 0 and gives one bold run "abc".
        if (current.bold == (bold > 0) && current.italic == (italic > 0)) continue;
        if (!current.text.isEmpty()) runs.push_back(current);
        current = {QString(), bold > 0, italic > 0};
    }
    // Adds the text after the last tag. An empty title still gives one empty run, so callers find
    // at least one.
    if (!current.text.isEmpty() || runs.empty()) runs.push_back(current);
    return runs;
}

QString plain_title(QStringView title) {
    if (!has_title_markup(title)) return title.toString();
    QString plain;
    for (const TitleRun& run : title_runs(title)) plain += run.text;
    return plain;
}

bool has_title_markup(QStringView title) {
    for (qsizetype position = title.indexOf(QLatin1Char('<')); position >= 0;
         position = title.indexOf(QLatin1Char('<'), position + 1))
        if (tag_at(title, position)) return true;
    return false;
}

}  // namespace tessholm
