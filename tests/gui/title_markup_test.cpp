// Headlines of Google Alerts carry <b> and <i>: read into runs of type, and
// any other "<" left as the text it is.
#include "parts/title_markup.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

namespace tessholm::test {
namespace {

// Runs written as text: *bold*, _italic_, *_both_*.
QString written(const std::vector<TitleRun>& runs) {
    QString text;
    // Neighbouring runs of the same type would show as "**" or "__" between them, so the
    // comparison also tells whether text of one type came as a single run.
    for (const TitleRun& run : runs) {
        QString piece = run.text;
        // Italic is wrapped first, so a run that is both has its stars outside, as in "*_Eil_*".
        if (run.italic) piece = '_' + piece + '_';
        if (run.bold) piece = '*' + piece + '*';
        text += piece;
    }
    return text;
}

TEST(TitleMarkup, bold_and_italic_tags_become_runs_and_other_text_stays) {
    struct Case {
        const char* title;
        const char* runs;
        const char* plain;
    };
    // The stray </b> is dropped and leaves the blanks on both its sides, and an unclosed <b>
    // reaches to the end of the title. In the nested case the first </b> closes just the inner
    // tag, so " noch fett" stays bold and joins "doppelt" in one run.
    const Case cases[] = {
        {"Fähren nach <b>Tessholm</b> fallen aus", "Fähren nach *Tessholm* fallen aus",
         "Fähren nach Tessholm fallen aus"},
        {"<B>Tessholm</B>: <I>Kurtaxe</I> steigt", "*Tessholm*: _Kurtaxe_ steigt", "Tessholm: Kurtaxe steigt"},
        {"<strong><em>Eil</em></strong>meldung", "*_Eil_*meldung", "Eilmeldung"},
        {"Preise < 5 Euro, <a href=x>Link</a>", "Preise < 5 Euro, <a href=x>Link</a>",
         "Preise < 5 Euro, <a href=x>Link</a>"},
        {"Stray </b> end and <b>open", "Stray  end and *open*", "Stray  end and open"},
        {"<b><b>doppelt</b> noch fett</b> normal", "*doppelt noch fett* normal", "doppelt noch fett normal"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(written(title_runs(title)), QString::fromUtf8(c.runs)) << c.title;
        EXPECT_EQ(plain_title(title), QString::fromUtf8(c.plain)) << c.title;
        // Markup means that the plain title differs from the title: "<a href=x>" stays as text and
        // does not count, nor does an empty title.
        EXPECT_EQ(has_title_markup(title), title != plain_title(title)) << c.title;
    }
}

}  // namespace
}  // namespace tessholm::test
