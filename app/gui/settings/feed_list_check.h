// The feed field's lines checked before they are saved or fetched: every
// line that is not blank must be an http or https address with a host; the
// second and later lines naming the same feed are dropped.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace tessholm {

// The field's lines, split at every kind of line break.
QStringList feed_field_lines(const QString& field_text);

struct FeedListCheck {
    // The addresses to save, trimmed, in their order, each feed once.
    std::vector<std::string> urls;
    // "Zeile 2 ist keine gültige Feed-Adresse: kein Link", one per bad line.
    QStringList problems;
    // Line numbers (counted from 1, blank lines included) of dropped repeats.
    std::vector<int> duplicate_lines;
};

FeedListCheck check_feed_list(const QString& field_text);

// The box's or notice's title when there is no feed to fetch, and its hint:
// to enter one, and, for a run that uses the saved list, to save it.
inline const QString NO_FEED_TITLE = QStringLiteral("Feed-URL fehlt");
QString no_feed_hint(bool must_save);

// The status note on dropped repeats ("Zeile 3 doppelt, nur einmal
// gespeichert."); empty when there were none.
QString duplicate_note(const std::vector<int>& duplicate_lines);

}  // namespace tessholm
