/*
 * Shows the selected topic's text in a read-only editor inside a titled group box. A new topic is
 * written into the editor's existing document, which replaces the previous text. The pane can also
 * tell how wide it must be for comfortable reading, measured with the editor's own font and style.
 */
#include "topics/detail_pane.h"

#include "parts/window_parts.h"
#include "parts/window_style.h"
#include "topics/topic_view.h"

#include <QFontMetrics>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tessholm {

DetailPane::DetailPane(QWidget* parent) : QGroupBox(QStringLiteral("Inhalt des ausgewählten Themas"), parent) {
    detail_ = new QTextEdit;
    detail_->setObjectName(QStringLiteral("detail"));
    detail_->setReadOnly(true);
    detail_->setAcceptRichText(false);
    detail_->setLineWrapMode(QTextEdit::WidgetWidth);
    detail_->setWordWrapMode(QTextOption::WordWrap);
    detail_->setFont(ui_font(11));
    detail_->setFrameShape(QFrame::NoFrame);
    detail_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The selector relies on the object name set above; under another name the colours would not
    // apply.
    detail_->setStyleSheet(QStringLiteral("QTextEdit#detail { background-color: %1; color: %2; border: none; }")
                               .arg(QLatin1String(DETAIL_BACKGROUND), QLatin1String(DETAIL_TEXT_COLOR)));
    set_detail_inner_space(*detail_->document());
    // The viewport is the widget under the mouse, so the arrow has to be set there to replace the
    // text cursor.
    detail_->viewport()->setCursor(Qt::ArrowCursor);
    group_content(*this)->addWidget(detail_);
}

void DetailPane::show_topic(const TopicGroup& topic, std::size_t unread_count, const RecordIndex& records) {
    write_detail_text(*detail_->document(), topic_detail_pieces(topic, unread_count, records));
}

void DetailPane::clear() { detail_->clear(); }

int DetailPane::readable_width() const {
    const QString line = QStringLiteral("Die Gemeinde rechnet im Sommer mit mehr Gästen");  // 46 characters
    const int inner_space = 2 * 14;
    const int group_frame = 4;  // the group's frame lines and the room they leave
    // Adds to the sample line everything that takes width from it: 28 for the inner space, 4 for
    // the frame, the group's margin on both sides and the scroll bar, counted even while hidden so
    // that its appearance does not narrow the lines.
    return QFontMetrics(detail_->font()).horizontalAdvance(line) + inner_space +
           detail_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, detail_) + 2 * GROUP_MARGIN + group_frame;
}

}  // namespace tessholm
