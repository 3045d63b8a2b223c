#include "settings/feed_group.h"

#include "parts/qt_text.h"
#include "parts/window_parts.h"
#include "parts/window_style.h"
#include "tessholm/store/config.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

namespace tessholm {
namespace {

QString feed_field_text(const Json& config) {
    QStringList lines;
    for (const std::string& url : config::feed_urls(config)) lines << to_qstring(url);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

FeedGroup::FeedGroup(const Json& config, QWidget* parent) : QGroupBox(QStringLiteral("Google-News-RSS-Suche"), parent) {
    QVBoxLayout* content = group_content(*this);
    content->addWidget(
        left_aligned_label(QStringLiteral("Eine Feed-URL je Zeile (standardmäßig ist Tessholm bereits eingetragen):")),
        0, Qt::AlignLeft);
    field_ = new QPlainTextEdit;
    field_->setObjectName(QStringLiteral("feed_text"));
    field_->setFont(code_font(10));
    field_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    field_->setWordWrapMode(QTextOption::WordWrap);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field_->setTabChangesFocus(true);  // addresses hold no tabs
    const int line_height = QFontMetrics(field_->font()).lineSpacing();
    field_->setFixedHeight(3 * line_height + 2 * static_cast<int>(field_->document()->documentMargin()) +
                           2 * field_->frameWidth());
    field_->setPlainText(feed_field_text(config));
    content->addSpacing(5);
    content->addWidget(field_);
    content->addSpacing(5);
    auto* note = left_aligned_label(
        QStringLiteral("Der Standardfeed kommt aus Google News. Die Anwendung meldet sich nicht bei Google an."));
    note->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(HEADING_COLOR_HINT)));
    content->addWidget(note, 0, Qt::AlignLeft);
}

QString FeedGroup::feed_text() const { return field_->toPlainText(); }

void FeedGroup::add_setting_row(QWidget* row) {
    auto* content = static_cast<QVBoxLayout*>(layout());
    content->addSpacing(6);
    content->addWidget(row);
}

}  // namespace tessholm
