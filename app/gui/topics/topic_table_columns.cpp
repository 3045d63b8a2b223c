#include "topics/topic_table_columns.h"

#include "topics/topic_view.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace tessholm {
namespace {

// Room for the column's heading and for its usual longest value.
int natural_width(const QTreeView& table, int column) {
    const TopicColumn& definition = TOPIC_COLUMNS[static_cast<std::size_t>(column)];
    // An item view leaves this margin on both sides of a cell's text; a few
    // pixels more keep the text off the next column.
    const int text_margin = table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
    // Rows with unread articles are bold: the value is measured so. The
    // status of a read topic, the longest status, is never bold.
    QFont font = table.font();
    font.setBold(definition.field != TopicField::state);
    const int value_width =
        QFontMetrics(font).horizontalAdvance(QString::fromUtf8(definition.usual_value)) + 2 * text_margin + 6;
    return std::max(table.header()->sectionSizeHint(column), value_width);
}

}  // namespace

HeadlineColumnFit::HeadlineColumnFit(QTreeView* table) : QObject(table), table_(table) {
    QHeaderView* header = table_->header();
    header->setStretchLastSection(false);
    const int headline = table_->header()->count() - 1;
    for (int column = 0; column < headline; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        table_->setColumnWidth(column, natural_width(*table_, column));
    }
    header->setSectionResizeMode(headline, QHeaderView::Fixed);  // it follows the others
    connect(header, &QHeaderView::sectionResized, this, [this, headline](int column) {
        if (column != headline) _fit_headline();
    });
    table_->viewport()->installEventFilter(this);
    _fit_headline();
}

bool HeadlineColumnFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport() && event->type() == QEvent::Resize) _fit_headline();
    return QObject::eventFilter(watched, event);
}

void HeadlineColumnFit::_fit_headline() {
    const int headline = table_->header()->count() - 1;
    int others = 0;
    for (int column = 0; column < headline; ++column) others += table_->columnWidth(column);
    table_->setColumnWidth(headline, std::max(MIN_HEADLINE_WIDTH, table_->viewport()->width() - others));
}

int table_width_for_headline(const QTreeView& table, int headline_width) {
    int width = headline_width + 2 * table.frameWidth();
    for (int column = 0; column + 1 < table.header()->count(); ++column) width += table.columnWidth(column);
    // The vertical scroll bar is always shown.
    return width + table.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &table);
}

}  // namespace tessholm
