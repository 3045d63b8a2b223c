/*
 * Shortens the text to the current width at paint time, while QLabel keeps the whole text. The
 * painting and the tool tip both go by shown_text(), so they agree on whether something was cut.
 */
#include "parts/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>

namespace tessholm {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _update_tool_tip();
}

// Text has to change through here: setText() alone would leave the tool tip of the previous text.
void ElidedLabel::set_full_text(const QString& text) {
    setText(text);
    _update_tool_tip();
}

QString ElidedLabel::shown_text() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// A width of 1 lets a layout squeeze the label below its text's width, which QLabel's own hint
// would prevent.
QSize ElidedLabel::minimumSizeHint() const { return {1, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), shown_text(),
                          foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _update_tool_tip();
}

void ElidedLabel::_update_tool_tip() { setToolTip(shown_text() == text() ? QString() : text()); }

}  // namespace tessholm
