// Headlines of Google Alerts mark the words searched for with <b> (and
// sometimes <i>): the window shows them as bold and italic type, never as
// tags. Only these tags (and <strong>, <em>) are read; any other "<" stays
// text, as a headline such as "Preise < 5 Euro" means it. The store and the
// reports keep the title as it came.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace tessholm {

struct TitleRun {
    QString text;
    bool bold = false;
    bool italic = false;
};

// The title in runs of one type each; a title without these tags is one plain run.
std::vector<TitleRun> title_runs(QStringView title);

// The title without these tags: what the window shows, searches and sorts.
QString plain_title(QStringView title);

// Whether the title carries any of these tags.
bool has_title_markup(QStringView title);

}  // namespace tessholm
