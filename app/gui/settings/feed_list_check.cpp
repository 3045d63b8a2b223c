/*
 * Checks the text of the feed field line by line and words the messages about what it finds. Each
 * line that is not blank ends up in exactly one of three places: the addresses to save, the
 * problems, or the dropped repeats. Line numbers count blank lines too, so the splitting must keep
 * empty lines for the messages to point at the right place.
 */
#include "settings/feed_list_check.h"

#include "parts/qt_text.h"
#include "tessholm/net/web_address.h"
#include "tessholm/text/text.h"

#include <QRegularExpression>

#include <set>
#include <string_view>

namespace tessholm {
namespace {

// Why a trimmed line is no feed address; empty when it is one.
QString address_problem(std::string_view line) {
    switch (judge_address(line, AddressUse::window)) {
        case AddressVerdict::web_address: return {};
        case AddressVerdict::no_link: return QStringLiteral("kein Link");
        case AddressVerdict::other_scheme: return QStringLiteral("nur http- und https-Adressen");
        case AddressVerdict::no_host: return QStringLiteral("ohne Host");
    }
    // Reached only by a verdict outside the cases above; such a line is refused, not accepted.
    return QStringLiteral("kein Link");
}

}  // namespace

// "\r\n" stands first in the pattern so that the pair counts as one break; matched singly, it
// would add an empty line and shift the later numbers. Empty text gives one empty line.
QStringList feed_field_lines(const QString& field_text) {
    // Every kind of line break separates lines, as in the text field itself.
    static const QRegularExpression line_break(
        QStringLiteral(R"(\r\n|[\n\r\v\f\x{1c}\x{1d}\x{1e}\x{85}\x{2028}\x{2029}])"));
    return field_text.split(line_break);
}

FeedListCheck check_feed_list(const QString& field_text) {
    FeedListCheck check;
    std::set<std::string> seen;  // each feed's canonical address
    const QStringList lines = feed_field_lines(field_text);
    for (int index = 0; index < lines.size(); ++index) {
        const std::string text = to_utf8(lines[index]);
        const std::string url(trim_white_space(text));
        if (url.empty()) continue;
        const int line_number = index + 1;
        if (const QString problem = address_problem(url); !problem.isEmpty()) {
            check.problems
                << QStringLiteral("Zeile %1 ist keine gültige Feed-Adresse: %2").arg(line_number).arg(problem);
            continue;
        }
        // Only valid addresses get this far, so a bad line is reported each time it occurs.
        // Spellings with the same normalized form count as one feed; the first is kept as the user
        // typed it, not in its normalized form.
        if (!seen.insert(normalize_url(url)).second) {
            check.duplicate_lines.push_back(line_number);
            continue;
        }
        check.urls.push_back(url);
    }
    return check;
}

QString duplicate_note(const std::vector<int>& duplicate_lines) {
    if (duplicate_lines.empty()) return {};
    QStringList numbers;
    for (int line : duplicate_lines) numbers << QString::number(line);
    return QStringLiteral("%1 %2 doppelt, nur einmal gespeichert.")
        .arg(duplicate_lines.size() == 1 ? QStringLiteral("Zeile") : QStringLiteral("Zeilen"),
             numbers.join(QStringLiteral(", ")));
}

QString no_feed_hint(bool must_save) {
    return must_save ? QStringLiteral(
                           "Bitte zuerst mindestens eine Google-News-RSS-URL eintragen und die "
                           "Konfiguration speichern.")
                     : QStringLiteral("Bitte zuerst mindestens eine Google-News-RSS-URL eintragen.");
}

}  // namespace tessholm
