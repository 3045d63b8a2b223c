/*
 * Lets the user edit the feed addresses and, once they are saved, shrinks the group to one line
 * that names them. The field and its hints share one container widget, while the summary button
 * and the added setting rows sit in a line below it, so hiding the container leaves the settings
 * in sight. Folding takes the saved addresses from the caller and not from the field; a click on
 * the summary opens the group again. Both ways go through one switch, which announces real changes
 * only.
 */
#include "settings/feed_group.h"

#include "parts/qt_text.h"
#include "parts/window_parts.h"
#include "parts/window_style.h"
#include "tessholm/store/config.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextDocument>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>

namespace tessholm {
namespace {

QString feed_field_text(const Json& config) {
    QStringList lines;
    for (const std::string& url : config::feed_urls(config)) lines << to_qstring(url);
    return lines.join(QLatin1Char('\n'));
}

QString feed_name(const std::string& address) {
    const QUrl url(to_qstring(address));
    // A search's words are joined by "+" as a form writes them.
    QString query = url.query(QUrl::FullyEncoded);
    // QUrlQuery does not read "+" as a space. Replacing it while the query is still encoded spares
    // a real plus, which stands there as "%2B": "q=Markt+Platz" gives the words "Markt Platz".
    query.replace(QLatin1Char('+'), QLatin1String("%20"));
    const QString words = QUrlQuery(query).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    if (url.path().endsWith(QLatin1String("/rss/search")) && !words.trimmed().isEmpty())
        return QStringLiteral("Google News: %1").arg(words.trimmed());
    QString host = url.host();
    if (host.startsWith(QLatin1String("www."))) host.remove(0, 4);
    if (host.isEmpty()) return to_qstring(address);
    if (url.port() != -1) host += QLatin1Char(':') + QString::number(url.port());
    const QString path = url.path(QUrl::FullyDecoded);
    return path.isEmpty() || path == QLatin1String("/") ? host : host + path;
}

}  // namespace

// A flat button whose text ends in "…" where the line is too narrow for it;
// the whole list of feeds stands in its tool tip.
class FeedSummaryButton : public QPushButton {
public:
    FeedSummaryButton() {
        setObjectName(QStringLiteral("feed_summary_button"));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        // With the width ignored, a long text cannot widen the window, and the layout alone
        // decides how much of it fits.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setStyleSheet(QStringLiteral("QPushButton#feed_summary_button { text-align: left; padding: 2px 4px; }"));
    }
    void set_full_text(const QString& text) {
        full_text_ = text;
        _elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        _elide();
    }

private:
    // Cuts from the full text each time, not from the text shown, so that words come back when the
    // button grows. The lower bound of 1 keeps the width positive while the button is narrower
    // than 12 pixels.
    void _elide() { setText(fontMetrics().elidedText(full_text_, Qt::ElideRight, std::max(1, width() - 12))); }

    QString full_text_;
};

QString feed_names(const std::vector<std::string>& urls) {
    QStringList names;
    for (const std::string& url : urls) names << feed_name(url);
    return names.join(QStringLiteral(" · "));
}

FeedGroup::FeedGroup(const Json& config, QWidget* parent) : QGroupBox(QStringLiteral("Google-News-RSS-Suche"), parent) {
    QVBoxLayout* content = group_content(*this);
    body_ = new QWidget;
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(
        left_aligned_label(QStringLiteral("Eine Feed-URL je Zeile (standardmäßig ist Tessholm bereits eingetragen):")),
        0, Qt::AlignLeft);
    field_ = new QPlainTextEdit;
    field_->setObjectName(QStringLiteral("feed_text"));
    field_->setFont(code_font(10));
    field_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    field_->setWordWrapMode(QTextOption::WordWrap);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field_->setTabChangesFocus(true);  // addresses hold no tabs
    // Measured after the font is set, since the height follows from it: three lines plus the
    // document margin and the frame, each above and below. A line spacing of 16, a margin of 4 and
    // a frame of 1 would give 48 + 8 + 2 = 58 pixels.
    const int line_height = QFontMetrics(field_->font()).lineSpacing();
    field_->setFixedHeight(3 * line_height + 2 * static_cast<int>(field_->document()->documentMargin()) +
                           2 * field_->frameWidth());
    // The only place that fills the field: folding and opening leave its text alone.
    field_->setPlainText(feed_field_text(config));
    body->addSpacing(5);
    body->addWidget(field_);
    body->addSpacing(5);
    auto* note = left_aligned_label(
        QStringLiteral("Der Standardfeed kommt aus Google News. Die Anwendung meldet sich nicht bei Google an."));
    note->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(HEADING_COLOR_HINT)));
    body->addWidget(note, 0, Qt::AlignLeft);
    body->addSpacing(6);
    content->addWidget(body_);

    summary_ = new FeedSummaryButton;
    summary_->hide();
    connect(summary_, &QPushButton::clicked, this, &FeedGroup::open);
    settings_line_ = new QHBoxLayout;
    settings_line_->setContentsMargins(0, 0, 0, 0);
    settings_line_->setSpacing(12);
    // The stretch gives the summary the width that the setting rows beside it leave over.
    settings_line_->addWidget(summary_, 1);
    content->addLayout(settings_line_);
}

QString FeedGroup::feed_text() const { return field_->toPlainText(); }

void FeedGroup::add_setting_row(QWidget* row) { settings_line_->addWidget(row); }

// May be called while already folded: the names, tool tip and accessible name are renewed, but no
// signal is sent. The accessible name carries all the names because the visible text may be cut.
void FeedGroup::fold(const std::vector<std::string>& saved_urls) {
    const QString names = feed_names(saved_urls);
    summary_->set_full_text(QStringLiteral("▸ Feeds: %1").arg(names));
    QStringList lines;
    for (const std::string& url : saved_urls) lines << to_qstring(url);
    summary_->setToolTip(lines.join(QLatin1Char('\n')) + QStringLiteral("\n\nKlicken, um die Feed-Liste zu ändern."));
    summary_->setAccessibleName(QStringLiteral("Feeds: %1 – Feed-Liste ändern").arg(names));
    _set_folded(true);
}

void FeedGroup::open() {
    _set_folded(false);
    field_->setFocus(Qt::OtherFocusReason);
}

void FeedGroup::_set_folded(bool folded) {
    // Compared before the member is overwritten. The signal comes last, so a slot that asks
    // is_folded() gets the new state.
    const bool changed = folded != folded_;
    folded_ = folded;
    body_->setVisible(!folded);
    summary_->setVisible(folded);
    if (changed) emit folded_changed(folded);
}

}  // namespace tessholm
