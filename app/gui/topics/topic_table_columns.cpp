/*
 * Arranges the topic table's header: order, visibility and widths of the columns. The constructor
 * sets the starting state; after that a dragged column, a resized viewport and a column shown or
 * hidden all end in _fit_headline, which gives the headline the width left over. The model must be
 * set on the table first, because the constructor moves and sizes sections the header already has.
 * Which columns are hidden is kept in the header alone, and the menu and the id lists read it from
 * there.
 */
#include "topics/topic_table_columns.h"

#include "topics/topic_view.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace tessholm {
namespace {

// Column numbers of the model, which stay the same when the header shows the columns in another
// order.
constexpr int STATE_COLUMN = topic_column(TopicField::state);
constexpr int HEADLINE_COLUMN = topic_column(TopicField::title);

// A headline of 90 characters with its publisher.
const char* const LONG_HEADLINE =
    "Sturmflut an der Nordseeküste: Fähren nach Tessholm fallen am Wochenende aus - NDR Nachrichten";

// The room an item view leaves on both sides of a cell's text, and a few
// pixels more that keep the text off the next column.
int text_margins(const QTreeView& table) {
    // With a focus margin of 2 pixels this gives 2 * (2 + 1) + 6 = 12.
    return 2 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1) + 6;
}

QFont bold_font(const QTreeView& table) {
    QFont font = table.font();
    font.setBold(true);  // rows with unread articles are bold
    return font;
}

// Room for the column's heading and for its usual longest value.
int natural_width(const QTreeView& table, int column) {
    // Measured in bold, the wider type, so that a topic turning unread does not cut its cells. A
    // heading of 80 pixels and a value of 95 + 12 give 107.
    const TopicColumn& definition = TOPIC_COLUMNS[static_cast<std::size_t>(column)];
    const int value_width =
        QFontMetrics(bold_font(table)).horizontalAdvance(QString::fromUtf8(definition.usual_value)) +
        text_margins(table);
    return std::max(table.header()->sectionSizeHint(column), value_width);
}

// The mark's column: as wide as a line is high.
int mark_width(const QTreeView& table) { return table.fontMetrics().height() + 6; }

}  // namespace

TopicColumnLayout::TopicColumnLayout(QTreeView* table) : QObject(table), table_(table) {
    QHeaderView* header = table_->header();
    // A stretched last section would take a width of its own and upset the sum in _fit_headline.
    header->setStretchLastSection(false);
    // The header allows no section below its minimum, so the minimum is lowered where the mark's
    // column is narrower; it is never raised.
    header->setMinimumSectionSize(std::min(header->minimumSectionSize(), mark_width(*table_)));
    // Filled from left to right: each move takes a section from this place or further right, so
    // the places already filled stay. The visual index is looked up anew each time because earlier
    // moves shift it.
    for (int visual = 0; visual < static_cast<int>(TOPIC_COLUMN_ORDER.size()); ++visual)
        header->moveSection(header->visualIndex(topic_column(TOPIC_COLUMN_ORDER[static_cast<std::size_t>(visual)])),
                            visual);
    for (int column = 0; column < header->count(); ++column) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        // Set before the column is hidden, so that one hidden at first opens at this width when
        // the user shows it.
        if (column != HEADLINE_COLUMN) table_->setColumnWidth(column, natural_width(*table_, column));
        header->setSectionHidden(column, !TOPIC_COLUMNS[static_cast<std::size_t>(column)].shown_at_first);
    }
    header->setSectionResizeMode(STATE_COLUMN, QHeaderView::Fixed);
    table_->setColumnWidth(STATE_COLUMN, mark_width(*table_));
    header->setSectionResizeMode(HEADLINE_COLUMN, QHeaderView::Fixed);  // it follows the others
    // Connected after the starting widths are set. The headline is left out because _fit_headline
    // resizes it and would otherwise call itself again.
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (column != HEADLINE_COLUMN) _fit_headline();
    });
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &TopicColumnLayout::_show_menu);
    // The viewport is watched, not the table, since its width is the room the columns share.
    table_->viewport()->installEventFilter(this);
    _fit_headline();
}

bool TopicColumnLayout::is_shown(int column) const { return !table_->header()->isSectionHidden(column); }

void TopicColumnLayout::set_shown(int column, bool shown) {
    // The headline cannot be hidden: it is the column that takes up the remaining width.
    if (column < 0 || column >= table_->header()->count() || column == HEADLINE_COLUMN) return;
    table_->header()->setSectionHidden(column, !shown);
    _fit_headline();
}

QStringList TopicColumnLayout::hidden_ids() const {
    QStringList ids;
    for (int column = 0; column < table_->header()->count(); ++column)
        if (!is_shown(column)) ids << QString::fromUtf8(TOPIC_COLUMNS[static_cast<std::size_t>(column)].id);
    return ids;
}

// Passing the result of hidden_ids restores the same columns; an empty list shows them all.
void TopicColumnLayout::hide_only(const QStringList& ids) {
    for (int column = 0; column < table_->header()->count(); ++column)
        set_shown(column, !ids.contains(QString::fromUtf8(TOPIC_COLUMNS[static_cast<std::size_t>(column)].id)));
}

bool TopicColumnLayout::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed and still reaches the viewport.
    if (watched == table_->viewport() && event->type() == QEvent::Resize) _fit_headline();
    return QObject::eventFilter(watched, event);
}

// With 900 pixels of viewport and 520 for the other columns the headline gets 380. With 600 only
// 80 would be left, so it gets 200 and the table scrolls sideways.
void TopicColumnLayout::_fit_headline() {
    int others = 0;
    for (int column = 0; column < table_->header()->count(); ++column)
        if (column != HEADLINE_COLUMN && is_shown(column)) others += table_->columnWidth(column);
    table_->setColumnWidth(HEADLINE_COLUMN, std::max(MIN_HEADLINE_WIDTH, table_->viewport()->width() - others));
}

void TopicColumnLayout::_show_menu(const QPoint& point) {
    auto* menu = new QMenu(table_);
    menu->setObjectName(QStringLiteral("column_menu"));
    // popup returns at once, so the menu lives on the heap and deletes itself when closed. A new
    // one is built for each click and shows the current state.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const TopicField field : TOPIC_COLUMN_ORDER) {
        const int column = topic_column(field);
        if (column == HEADLINE_COLUMN) continue;
        const TopicColumn& definition = TOPIC_COLUMNS[static_cast<std::size_t>(column)];
        QAction* action = menu->addAction(QString::fromUtf8(definition.heading));
        action->setObjectName(QStringLiteral("column_") + QString::fromUtf8(definition.id));
        action->setCheckable(true);
        action->setChecked(is_shown(column));
        // Connected after setChecked, so that setting the first check mark does not call
        // set_shown.
        connect(action, &QAction::toggled, this, [this, column](bool shown) { set_shown(column, shown); });
    }
    // A scroll area such as the header reports the point in its viewport's coordinates.
    menu->popup(table_->header()->viewport()->mapToGlobal(point));
}

// A headline of 600, other columns of 300, a frame of 1 and a scroll bar of 16 give 600 + 2 + 300
// + 16 = 918.
int table_width_for_headline(const QTreeView& table, int headline_width) {
    int width = headline_width + 2 * table.frameWidth();
    for (int column = 0; column < table.header()->count(); ++column)
        if (column != HEADLINE_COLUMN && !table.header()->isSectionHidden(column)) width += table.columnWidth(column);
    // The vertical scroll bar is always shown.
    return width + table.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &table);
}

int whole_headline_width(const QTreeView& table) {
    return QFontMetrics(bold_font(table)).horizontalAdvance(QString::fromUtf8(LONG_HEADLINE)) + text_margins(table);
}

}  // namespace tessholm
