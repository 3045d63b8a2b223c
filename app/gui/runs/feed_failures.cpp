/*
 * Builds the German texts about unread feeds from its arguments alone: a multi-line one that
 * quotes the errors, and a single line with just the counts.
 */
#include "runs/feed_failures.h"

#include "parts/qt_text.h"

#include <QStringList>

namespace tessholm {

QString feed_failures_text(const std::vector<std::string>& feed_errors, std::size_t feed_count) {
    const std::size_t failed = feed_errors.size();
    QStringList lines;
    if (failed >= feed_count) lines << QStringLiteral("Keiner der Feeds konnte gelesen werden.");
    else
        lines << QStringLiteral("%1 von %2 Feeds %3 nicht gelesen werden:")
                     .arg(failed)
                     .arg(feed_count)
                     .arg(failed == 1 ? QStringLiteral("konnte") : QStringLiteral("konnten"));
    lines << QString();
    for (std::size_t i = 0; i < failed && i < LISTED_FEED_FAILURES; ++i) lines << to_qstring(feed_errors[i]);
    // With 10 errors, 8 are listed and this line counts the other 2; the check also keeps the
    // unsigned subtraction from wrapping.
    if (failed > LISTED_FEED_FAILURES) lines << QStringLiteral("… und %1 weitere").arg(failed - LISTED_FEED_FAILURES);
    return lines.join(QLatin1Char('\n'));
}

QString feed_failures_status(std::size_t failed_count, std::size_t feed_count) {
    return QStringLiteral("Feed-Fehler: %1 von %2.").arg(failed_count).arg(feed_count);
}

}  // namespace tessholm
